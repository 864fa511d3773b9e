#include "commands/DrawBoxCmd.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MIN_INSCRIBED_PREVIEW_HALF_EXTENT = 0.001;

} // namespace

CDrawBoxCmd::CDrawBoxCmd(const QString& name, int cursorId, const char* nameKey,
                         const char* nameText, const char* promptKey, const char* promptText)
    : CDrawCmd(name, cursorId),
      m_pNameKey(nameKey),
      m_pNameText(nameText),
      m_pPromptKey(promptKey),
      m_pPromptText(promptText)
{
}

QString CDrawBoxCmd::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QString::fromLatin1(m_pNameKey), QString::fromLatin1(m_pNameText));
}

void CDrawBoxCmd::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    SetCmdCursor();
    ReleaseCursor();
    m_nState = 0;
    ClearSnap();
    ShowPromptMsg();
}

int CDrawBoxCmd::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    // The shape starts where the button went down, not where the first move is reported.
    m_ptPress = point;
    CaptureCursor();
    return 0;
}

int CDrawBoxCmd::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    SetCmdCursor();
    const CDrawDC* dc = gf_GetDrawDC();
    if (m_nState == 0) {
        if (!dc || !dc->IsCaptureCursor())
            return 0;
        m_ptFirst = SnapPoint(m_ptPress);
        m_nState = 1;
    }
    UnpickAll();
    m_ptCur = ApplyModifier(SnapPoint(point), nFlags);
    RedrawView();
    ShowTip(GetDragStatus());
    return 1;
}

int CDrawBoxCmd::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    ReleaseCursor();
    if (m_nState != 1)
        return 0;
    m_ptCur = ApplyModifier(SnapPoint(point), nFlags);
    m_nState = 0;
    ClearSnap();
    // A shape below the size threshold is dropped; the preview goes either way.
    if (!CreateShapeEntity())
        RedrawView();
    ShowPromptMsg();
    return 1;
}

int CDrawBoxCmd::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    StopBySelf();
    return 1;
}

void CDrawBoxCmd::ShowPromptMsg()
{
    if (m_nState != 0) {
        ShowTip(QString());
        return;
    }
    ShowTip(QStringLiteral("%1:%2").arg(GetSubCmdName(0),
                                        gf_Str(QString::fromLatin1(m_pPromptKey),
                                               QString::fromLatin1(m_pPromptText))));
}

QString CDrawBoxCmd::GetDragStatus() const
{
    return QString::asprintf("%s:%s %.3f %s %.3f", qUtf8Printable(GetSubCmdName(0)),
                             qUtf8Printable(gf_Str(QStringLiteral("WIDTH"), QStringLiteral("Width"))),
                             GetDx(),
                             qUtf8Printable(gf_Str(QStringLiteral("HEIGHT"), QStringLiteral("Height"))),
                             GetDy());
}

double CDrawBoxCmd::GetDx() const
{
    return std::fabs(m_ptCur.x - m_ptFirst.x);
}

double CDrawBoxCmd::GetDy() const
{
    return std::fabs(m_ptCur.y - m_ptFirst.y);
}

bool CDrawBoxCmd::HasInscribedPreview() const
{
    return m_nState == 1 && std::max(GetDx(), GetDy()) / 2.0 >= MIN_INSCRIBED_PREVIEW_HALF_EXTENT;
}

void CDrawBoxCmd::DrawInscribedPreview(CDrawDC* dc, QPainter* p, CEntity& shape)
{
    shape.SetPen(GetDefaultPen());
    if (shape.ReCalcCurve())
        dc->Draw_Chain(p, shape.GetSectChain(), nullptr, 1);
}

Pt2d CDrawBoxCmd::ApplyModifier(const Pt2d& p, unsigned nFlags) const
{
    if (!(nFlags & MK_CONTROL) || !HasSquareModifier())
        return p;
    const double side = std::min(std::fabs(p.x - m_ptFirst.x), std::fabs(p.y - m_ptFirst.y));
    return Pt2d(p.x > m_ptFirst.x ? m_ptFirst.x + side : m_ptFirst.x - side,
                p.y > m_ptFirst.y ? m_ptFirst.y + side : m_ptFirst.y - side);
}
