#include "tools/NavNodeDlg.h"

#include "core/CmdPrompts.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/CmdUI.h"
#include "platform/fennix/Registry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>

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

struct IconRes
{
    int id;
    const char* const* xpm;
};

const IconRes ICONS[] = {
    {236, node_add_xpm},       {237, node_delete_xpm},   {216, node_unite_xpm},    {238, node_separate_xpm},
    {258, node_to_line_xpm},   {260, node_to_arc_xpm},   {259, node_to_bezier_xpm}, {263, node_sharp_xpm},
    {261, node_smooth_xpm},    {262, node_symmetry_xpm}, {264, node_direction_xpm}, {265, node_close_xpm},
    {266, node_align_xpm},     {267, node_more_xpm},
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

// Pixels for the template's gaps between button groups.
constexpr int GROUP_GAP = 4;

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

CNavNodeDlg::CNavNodeDlg(QWidget* parent) : CNavCmdDlg(IDD, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    for (const ButtonDef& b : BUTTONS) {
        // The template's groups: add and delete, unite and separate, segment kinds, node kinds,
        // direction and close, align.
        if (b.id == 1179 || b.id == 1185 || b.id == 1193 || b.id == 1199 || b.id == 1237)
            layout->addSpacing(GROUP_GAP);
        QPushButton* button = AddButton(b.id, QString());
        button->setFixedSize(30, 30);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        const int code = b.ctrlCode;
        HandleClick(b.id, [this, code] { OnNodeButton(code); });
    }
    layout->addStretch(1);
}

CNavNodeDlg::~CNavNodeDlg() = default;

void CNavNodeDlg::InitNavCtrls()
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
    ShowDlgItem(ID_HIDDEN, false);
}

void CNavNodeDlg::OnNodeButton(int ctrlCode)
{
    if (CCmdMgr* mgr = gf_GetCmdMgr())
        mgr->OnCtrlMessage(quint16(ctrlCode), nullptr);
    // Keys go back to the drawing view, so the letter keys reach the node tool at once.
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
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

void CNavNodeDlg::UpdateDialogControls()
{
    for (const ButtonDef& b : BUTTONS) {
        CCmdUI ui(b.id);
        if (OnUpdateNodeButton(&ui) && ui.IsEnableSet())
            EnableDlgItem(b.id, ui.IsEnabled());
    }
}
