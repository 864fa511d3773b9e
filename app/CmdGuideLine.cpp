#include "app/CmdGuideLine.h"
#include "core/CommandFactory.h"
#include "core/GuideLineXor.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntGuideLine.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"

#include <QCursor>
#include <QPainter>
#include <QPen>
#include <QWidget>

REGISTER_TOLVEX_COMMAND("GUILDLINE", CCmdGuideLine)

CCmdGuideLine::CCmdGuideLine(CCmdMgr* mgr) : CCommand(QStringLiteral("GUILDLINE"), mgr)
{
    m_nCategory = CMDCAT_FILE;
    m_nClassValue = CMDCLASS_NONE;
}

CCmdGuideLine::~CCmdGuideLine() = default;

QString CCmdGuideLine::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return QString();
}

bool CCmdGuideLine::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return IsCmdEnable();
}

void CCmdGuideLine::Run(int nSubCmd, quintptr dwValue)
{
    CDrawDC* dc = gf_GetDrawDC();
    if (!dc) {
        StopBySelf();
        return;
    }
    ShowNavWindow();
    dc->CaptureCursor();
    m_nCurSubCmd = nSubCmd;
    if (nSubCmd == 0) {
        // The drag starts on a ruler: the line appears where the cursor is now.
        QWidget* view = GetCmdMgr() ? GetCmdMgr()->GetParantWnd() : nullptr;
        if (!view)
            view = dc->GetWnd();
        m_ptMouse = view ? view->mapFromGlobal(QCursor::pos()) : QPoint();
        m_nOrient = dwValue == 0 ? 'H' : 'V';
        m_bShown = false;
        ShowPreview(true);
    } else if (nSubCmd == 1) {
        StopBySelf();
    }
}

void CCmdGuideLine::StopByOther()
{
    // Another command took over in the middle of a drag: the view must not keep the mouse.
    CancelDrag();
    CCommand::StopByOther();
}

int CCmdGuideLine::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    ShowPreview(false);
    if (CDrawDC* dc = gf_GetDrawDC())
        m_ptMouse = dc->LPtoDP(point).toPoint();
    ShowPreview(true);
    return 1;
}

int CCmdGuideLine::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    // The line lands where the last mouse move put the preview.
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    ShowPreview(false);
    CFennix* dm = GetDM();
    CDrawDC* dc = gf_GetDrawDC();
    if (!dm || !dc)
        return 1;
    dc->ReleaseCursor();
    const Box2d box = dc->GetLogWndBox();
    const Pt2d p = dc->DPtoLP(QPointF(m_ptMouse));
    if (m_nCurSubCmd != 0)
        return 1;

    CEntGuideLine* line = nullptr;
    if (m_nOrient == 'H') {
        if (box.y1 < p.y && p.y < box.y2)
            line = new CEntGuideLine(p.y, 'H');
    } else if (box.x1 < p.x && p.x < box.x2) {
        line = new CEntGuideLine(p.x, 'V');
    }
    if (line) {
        dm->AddGuildLine(line);
        if (CCmdMgr* mgr = GetCmdMgr())
            mgr->Draw(dc, 0);
    }
    StopBySelf();
    return 1;
}

int CCmdGuideLine::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    if (nChar != VK_ESCAPE)
        return 0;
    CancelDrag();
    StopBySelf();
    return 1;
}

void CCmdGuideLine::ShowPreview(bool bShow)
{
    if (m_bShown == bShow)
        return;
    DrawXorLine();
    m_bShown = bShow;
}

void CCmdGuideLine::CancelDrag()
{
    ShowPreview(false);
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->ReleaseCursor();
}

void CCmdGuideLine::DrawXorLine()
{
    CDrawDC* dc = gf_GetDrawDC();
    if (!GetDM() || !dc)
        return;
    const Pt2d p = dc->DPtoLP(QPointF(m_ptMouse));
    gf_XorGuideLine(dc, m_nOrient == 'H', m_nOrient == 'H' ? p.y : p.x);
}

