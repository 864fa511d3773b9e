#include "tools/NavPickDlg.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/config/Registry.h"

#include <QIcon>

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

const CNavIconStrip::IconRes ICONS[] = {
    {275, pick_all_xpm},      {276, pick_invert_xpm},    {277, pick_delete_xpm},
    {185, pick_lock_xpm},     {186, pick_unlock_xpm},    {278, pick_unlock_all_xpm},
    {204, pick_origin_xpm},   {287, pick_by_pen_xpm},    {354, mirror_x_xpm},
    {355, mirror_y_xpm},      {17018, pick_show_xpm},    {17017, pick_hide_xpm},
};

const char* const PICK_CMD = "PICK";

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

CNavPickDlg::CNavPickDlg(QWidget* parent) : CNavIconStrip(IDD, parent)
{
    for (const ButtonDef& b : BUTTONS) {
        // The template's groups: delete, locks, origin, pick by pen, mirrors, show and hide.
        const bool startsGroup = b.id == 1047 || b.id == 1050 || b.id == 328 || b.id == 3176 || b.id == 3178;
        AddStripButton(b.id, b.ctrlCode, startsGroup);
    }
    EndStrip();
}

CNavPickDlg::~CNavPickDlg() = default;

void CNavPickDlg::InitNavCtrls()
{
    for (const ButtonDef& b : BUTTONS)
        InitStripButton(b.id, LoadIcon(ICONS, b.icon));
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
