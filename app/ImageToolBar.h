#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRgb>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class CMenuRouter;
class QMenu;
class QToolButton;

// A toolbar of the main frame: its buttons are the frame's actions of a toolbar resource's
// command ids (so they run, enable and check as the menu items do), and its pictures come in
// strips of equal squares, one per button left to right. Three strips: normal, hot (the
// picture under the mouse) and disabled. Pure white in a strip is transparent. A new toolbar
// shows the built-in pictures; strips loaded from files replace them state by state.
//
// A button can become a drop-down button: its arrow pops up the first popup of a menu resource
// under the button, and the chosen command goes to the button's owner. The frame's toolbars
// have none, so the program sets no menu loader.
class CImageToolBar : public QToolBar
{
    Q_OBJECT

public:
    // The image-list messages: which of the three strips a call sets.
    static constexpr unsigned TB_SETIMAGELIST = 0x430;
    static constexpr unsigned TB_SETHOTIMAGELIST = 0x434;
    static constexpr unsigned TB_SETDISABLEDIMAGELIST = 0x436;

    explicit CImageToolBar(QWidget* parent = nullptr);

    // The buttons of the toolbar resource (CToolBarImages) with the router's actions and the
    // built-in pictures; false for an unknown resource or a command without an action.
    bool LoadToolBar(int resourceId, CMenuRouter* router);
    // Sets the normal strip from normal, then the hot one from hot and the disabled one from
    // disabled when given (a null string is not given). False at the first strip that fails;
    // the strips set before it stay.
    bool LoadImagesFromFile(int imageWidth, const QString& normal, const QString& hot,
                            const QString& disabled);
    // One strip from a bitmap file: width / imageWidth pictures (a remainder is dropped).
    // False when the file cannot be read or holds no picture.
    bool SetImageListFromFile(unsigned message, const QString& file, int imageWidth);
    // The same from the program's bitmap resources (CToolBarImages::LoadBitmap); a hot or
    // disabled id of 0 is not given. Kept for bars built from resources; the frame loads files.
    bool LoadImagesFromResource(int imageWidth, int normalId, int hotId, int disabledId);
    // One strip from a bitmap resource; its transparent colour is the colour of the first pixel
    // of its stored bits, which for a bottom-up bitmap is the lower-left one.
    bool SetImageListFromResource(unsigned message, int bitmapId, int imageWidth);
    // Pixels of the transparent colour (white by default) become transparent.
    bool SetImageList(unsigned message, const QImage& strip, int imageWidth, QRgb transparent = 0xFFFFFFu);

    // A drop-down button: the receiver of the chosen command, the button's command id and the
    // menu resource whose first popup the arrow opens.
    struct DropDownButton
    {
        int idButton = 0;
        int idMenu = 0;
        std::function<void(int)> owner;
    };
    using MenuLoader = std::function<std::unique_ptr<QMenu>(int menuId)>;
    // Where menu resources come from; without a loader no menu loads.
    void SetMenuLoader(MenuLoader loader) { m_menuLoader = std::move(loader); }
    // The button of commandId gets an arrow; returns the new record's index.
    int AddDropDownButton(std::function<void(int)> owner, int commandId, int menuId);
    // The arrow of commandId's button: the first popup of the record's menu under the button;
    // nothing for a button without a record or a menu without a popup.
    void OnDropDown(int commandId);
    const std::vector<DropDownButton>& GetDropDownButtons() const { return m_arrDropDown; }
    bool HasDropArrows() const { return m_bDropArrows; }

    // The number of pictures in a strip (0 when not set).
    int GetImageCount(unsigned message) const;
    // The command ids of the buttons, 0 for a separator.
    const std::vector<int>& GetButtons() const { return m_buttons; }

private:
    std::vector<QPixmap>* List(unsigned message);
    const std::vector<QPixmap>* List(unsigned message) const;
    void ApplyIcons();
    QToolButton* ButtonOf(int commandId) const;
    // The first popup of commandId's menu resource into menu; false when there is none.
    bool FillDropMenu(QMenu* menu, int commandId);
    QAction* ActionOf(int commandId) const;

    std::vector<int> m_buttons;
    std::vector<QAction*> m_actions;   // one per picture: the buttons without separators
    std::vector<QPixmap> m_normal;
    std::vector<QPixmap> m_hot;
    std::vector<QPixmap> m_disabled;
    bool m_bDropArrows = false;
    std::vector<DropDownButton> m_arrDropDown;
    MenuLoader m_menuLoader;
    bool m_bMenuFilled = false;   // the drop-down menu about to show is loaded
};
