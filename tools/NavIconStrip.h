#pragma once

// The body the tools' icon panels share: a row of icon buttons in groups, each sending its control
// code to the running command. A panel keeps its own table and says what enables a button.

#include "platform/fennix/command/NavCmdDlg.h"

#include <span>
#include <vector>

class CCmdUI;
class QHBoxLayout;
class QIcon;

class CNavIconStrip : public CNavCmdDlg
{
    Q_OBJECT

public:
    // One icon: its resource id and picture.
    struct IconRes
    {
        int id;
        const char* const* xpm;
    };

    ~CNavIconStrip() override;

    // The update pass: every button takes the state its update handler sets.
    void UpdateDialogControls();

protected:
    CNavIconStrip(int idd, QWidget* parent);

    // Adds the button with control id to the row, after a gap when it starts a group.
    void AddStripButton(int id, int ctrlCode, bool startsGroup);
    // Ends the row: the buttons keep to the left.
    void EndStrip();
    // Sets the icon and the prompts of the button with control id.
    void InitStripButton(int id, const QIcon& icon);
    // The icon of resource id among icons; none without a GUI or for an unknown id.
    static QIcon LoadIcon(std::span<const IconRes> icons, int id);

    // The update handler of one button; false for an id the panel does not have.
    virtual bool UpdateButton(CCmdUI* pCmdUI) const = 0;

private:
    void OnButton(int ctrlCode);

    QHBoxLayout* m_layout = nullptr;
    std::vector<int> m_ids;
};
