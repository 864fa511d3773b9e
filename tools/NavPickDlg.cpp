#include "tools/NavPickDlg.h"

#include "core/CmdPrompts.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/CmdUI.h"
#include "platform/fennix/Registry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>

namespace {

#include "res/PickAll.xpm"
#include "res/PickInvert.xpm"
#include "res/PickDelete.xpm"
#include "res/PickLock.xpm"
#include "res/PickUnlock.xpm"
#include "res/PickUnlockAll.xpm"
#include "res/PickOrigin.xpm"
#include "res/PickByPen.xpm"
#include "res/MirrorX.xpm"
#include "res/MirrorY.xpm"
#include "res/PickShow.xpm"
#include "res/PickHide.xpm"

struct IconRes
{
    int id;
    const char* const* xpm;
};

const IconRes ICONS[] = {
    {275, pick_all_xpm},      {276, pick_invert_xpm},    {277, pick_delete_xpm},
    {185, pick_lock_xpm},     {186, pick_unlock_xpm},    {278, pick_unlock_all_xpm},
    {204, pick_origin_xpm},   {287, pick_by_pen_xpm},    {354, mirror_x_xpm},
    {355, mirror_y_xpm},      {17018, pick_show_xpm},    {17017, pick_hide_xpm},
};

QIcon LoadIcon(int id)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    for (const IconRes& r : ICONS)
        if (r.id == id)
            return QIcon(QPixmap(r.xpm));
    return QIcon();
}

const char* const PICK_CMD = "PICK";

// Pixels for the template's gaps between button groups.
constexpr int GROUP_GAP = 4;

} // namespace

const CNavPickDlg::ButtonDef CNavPickDlg::BUTTONS[BUTTON_COUNT] = {
    {1044, 275, 2, 4098},    // pick all
    {1045, 276, 3, 4099},    // invert the pick
    {1046, 277, 1, 4097},    // delete
    {1047, 185, 5, 4100},    // lock
    {1048, 186, 6, 4101},    // unlock
    {1049, 278, 7, 4102},    // unlock all
    {1050, 204, 21, 4103},   // move to origin
    {328, 287, 22, 4104},    // pick by pen
    {3176, 354, 23, 4105},   // mirror in X
    {3177, 355, 24, 4106},   // mirror in Y
    {3178, 17018, 25, 4107}, // show
    {3179, 17017, 26, 4108}, // hide
};

CNavPickDlg::CNavPickDlg(QWidget* parent) : CNavCmdDlg(IDD, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    for (const ButtonDef& b : BUTTONS) {
        // The template's groups: delete, locks, origin, pick by pen, mirrors, show and hide.
        if (b.id == 1047 || b.id == 1050 || b.id == 328 || b.id == 3176 || b.id == 3178)
            layout->addSpacing(GROUP_GAP);
        QPushButton* button = AddButton(b.id, QString());
        button->setFixedSize(30, 30);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        const int code = b.ctrlCode;
        HandleClick(b.id, [this, code] { OnButton(code); });
    }
    layout->addStretch(1);
}

CNavPickDlg::~CNavPickDlg() = default;

void CNavPickDlg::InitNavCtrls()
{
    for (const ButtonDef& b : BUTTONS) {
        if (QPushButton* button = GetDlgItem<QPushButton>(b.id)) {
            button->setIcon(LoadIcon(b.icon));
            QString prompt;
            CCmdPrompts::GetPanelPrompt(unsigned(b.id), prompt);
            button->setToolTip(CCmdPrompts::GetToolTipPart(prompt));
            button->setStatusTip(CCmdPrompts::GetPromptPart(prompt));
        }
    }
}

void CNavPickDlg::OnButton(int ctrlCode)
{
    if (CCmdMgr* mgr = gf_GetCmdMgr())
        mgr->OnCtrlMessage(quint16(ctrlCode), nullptr);
    // Keys go back to the drawing view, so Delete and the arrows reach the pick tool at once.
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

bool CNavPickDlg::OnUpdateCmdUI(CCmdUI* pCmdUI) const
{
    if (!pCmdUI)
        return false;
    for (const ButtonDef& b : BUTTONS) {
        if (b.id != pCmdUI->m_nID)
            continue;
        if (const CCmdMgr* mgr = gf_GetCmdMgr())
            pCmdUI->Enable(mgr->IsEnable(QString::fromLatin1(PICK_CMD), b.enableSubCmd));
        return true;
    }
    return false;
}

void CNavPickDlg::UpdateDialogControls()
{
    for (const ButtonDef& b : BUTTONS) {
        CCmdUI ui(b.id);
        if (OnUpdateCmdUI(&ui) && ui.IsEnableSet())
            EnableDlgItem(b.id, ui.IsEnabled());
    }
}
