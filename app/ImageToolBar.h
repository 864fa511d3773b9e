#pragma once

#include <QIcon>
#include <QPixmap>
#include <QToolBar>

#include <vector>

class CMenuRouter;

// A toolbar of the main frame: its buttons are the frame's actions of a toolbar resource's
// command ids (so they run, enable and check as the menu items do), and its pictures come in
// strips of equal squares, one per button left to right. Three strips: normal, hot (the
// picture under the mouse) and disabled. Pure white in a strip is transparent. A new toolbar
// shows the built-in pictures; strips loaded from files replace them state by state.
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
    bool SetImageList(unsigned message, const QImage& strip, int imageWidth);

    // The number of pictures in a strip (0 when not set).
    int GetImageCount(unsigned message) const;
    // The command ids of the buttons, 0 for a separator.
    const std::vector<int>& GetButtons() const { return m_buttons; }

private:
    std::vector<QPixmap>* List(unsigned message);
    const std::vector<QPixmap>* List(unsigned message) const;
    void ApplyIcons();

    std::vector<int> m_buttons;
    std::vector<QAction*> m_actions;   // one per picture: the buttons without separators
    std::vector<QPixmap> m_normal;
    std::vector<QPixmap> m_hot;
    std::vector<QPixmap> m_disabled;
};
