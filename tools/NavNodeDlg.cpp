#include "tools/NavNodeDlg.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/config/Registry.h"

#include <QIcon>

namespace {

#include "res/NodeAdd.xpm"
#include "res/NodeDelete.xpm"
#include "res/NodeUnite.xpm"
#include "res/NodeSeparate.xpm"
#include "res/NodeToLine.xpm"
#include "res/NodeToArc.xpm"
#include "res/NodeToBezier.xpm"
#include "res/NodeSharp.xpm"
#include "res/NodeSmooth.xpm"
#include "res/NodeSymmetry.xpm"
#include "res/NodeDirection.xpm"
#include "res/NodeClose.xpm"
#include "res/NodeAlign.xpm"
#include "res/NodeMore.xpm"

const CNavIconStrip::IconRes ICONS[] = {
    {236, node_add_xpm},       {237, node_delete_xpm},   {216, node_unite_xpm},    {238, node_separate_xpm},
    {258, node_to_line_xpm},   {260, node_to_arc_xpm},   {259, node_to_bezier_xpm}, {263, node_sharp_xpm},
    {261, node_smooth_xpm},    {262, node_symmetry_xpm}, {264, node_direction_xpm}, {265, node_close_xpm},
    {266, node_align_xpm},     {267, node_more_xpm},
};

} // namespace

const CNavNodeDlg::ButtonDef CNavNodeDlg::BUTTONS[BUTTON_COUNT] = {
    {1174, 236, 4097}, // add node
    {1176, 237, 4098}, // delete node
    {1179, 216, 4099}, // unite
    {1182, 238, 4100}, // separate
    {1185, 258, 4101}, // to line
    {1188, 260, 4102}, // to arc
    {1190, 259, 4103}, // to bezier
    {1193, 263, 4104}, // to sharp
    {1196, 261, 4105}, // to smooth
    {1197, 262, 4106}, // to symmetry
    {1199, 264, 4107}, // change direction
    {1236, 265, 4108}, // close curve
    {1237, 266, 4109}, // node align
    {1244, 267, 4110}, // no operation, hidden
};

CNavNodeDlg::CNavNodeDlg(QWidget* parent) : CNavIconStrip(IDD, parent)
{
    for (const ButtonDef& b : BUTTONS) {
        // The template's groups: add and delete, unite and separate, segment kinds, node kinds,
        // direction and close, align.
        const bool startsGroup = b.id == 1179 || b.id == 1185 || b.id == 1193 || b.id == 1199 || b.id == 1237;
        AddStripButton(b.id, b.ctrlCode, startsGroup);
    }
    EndStrip();
}

CNavNodeDlg::~CNavNodeDlg() = default;

void CNavNodeDlg::InitNavCtrls()
{
    for (const ButtonDef& b : BUTTONS)
        InitStripButton(b.id, LoadIcon(ICONS, b.icon));
    ShowDlgItem(ID_HIDDEN, false);
}

bool CNavNodeDlg::OnUpdateNodeButton(CCmdUI* pCmdUI) const
{
    if (!pCmdUI)
        return false;
    for (const ButtonDef& b : BUTTONS) {
        if (b.id != pCmdUI->m_nID)
            continue;
        if (CCmdMgr* mgr = gf_GetCmdMgr())
            mgr->OnUpdateCtrlMessage(quint16(b.ctrlCode), pCmdUI);
        return true;
    }
    return false;
}
