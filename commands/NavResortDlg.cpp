#include "commands/NavResortDlg.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace {

// A zigzag path through three rows (or, turned, three columns) of dots, with its start marked.
QIcon ZigzagIcon(bool columns)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF pts[] = {{4, 4}, {16, 4}, {16, 10}, {4, 10}, {4, 16}, {16, 16}};
    QPolygonF path;
    for (const QPointF& q : pts)
        path << (columns ? QPointF(q.y(), q.x()) : q);
    p.setPen(QPen(QColor(0, 90, 200), 1.5));
    p.drawPolyline(path);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    for (const QPointF& q : path)
        p.drawEllipse(q, 1.6, 1.6);
    p.setBrush(QColor(0, 160, 0));
    p.drawEllipse(path.front(), 2.5, 2.5);
    p.end();
    return QIcon(pm);
}

} // namespace

CNavResortDlg::CNavResortDlg(QWidget* parent) : CNavCmdDlg(IDD, parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->addWidget(AddButton(IDC_BYROW, QString()));
    row->addWidget(AddButton(IDC_BYCOLUMN, QString()));
    row->addSpacing(8);
    row->addWidget(AddCheck(IDC_REVERSE, QStringLiteral("Reverse")));
    row->addStretch(1);
    HandleClick(IDC_BYROW, [this] { OnButton(CODE_BYROW); });
    HandleClick(IDC_BYCOLUMN, [this] { OnButton(CODE_BYCOLUMN); });
}

void CNavResortDlg::InitNavCtrls()
{
    if (auto* b = GetDlgItem<QPushButton>(IDC_BYROW))
        b->setIcon(ZigzagIcon(false));
    if (auto* b = GetDlgItem<QPushButton>(IDC_BYCOLUMN))
        b->setIcon(ZigzagIcon(true));
    SetDlgItemText(IDC_REVERSE, gf_Str(QStringLiteral("REVERSE"), QStringLiteral("Reverse")));
    SetCheck(IDC_REVERSE, m_bReverseOrder);
}

void CNavResortDlg::OnButton(int code)
{
    m_bReverseOrder = GetCheck(IDC_REVERSE);
    if (CCmdMgr* cmds = gf_GetCmdMgr())
        cmds->OnCtrlMessage(quint16(code), nullptr);
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

void CNavResortDlg::UpdateDialogControls()
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    const struct { int id; int code; } buttons[] = {{IDC_BYROW, CODE_BYROW}, {IDC_BYCOLUMN, CODE_BYCOLUMN}};
    for (const auto& b : buttons) {
        CCmdUI ui(b.id);
        const bool handled = cmds && cmds->OnUpdateCtrlMessage(quint16(b.code), &ui);
        EnableDlgItem(b.id, handled && ui.IsEnableSet() && ui.IsEnabled());
    }
}
