#include "commands/CmdDrawLine.h"

#include "core/CommandFactory.h"
#include "core/ShellLink.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntCurve2d.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/gometa/SectLine2d.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <cmath>

REGISTER_TOLVEX_COMMAND("DRAWLINE", CCmdDrawLine)

namespace {

// A point closer than this to the last one adds nothing.
constexpr double MIN_SEGMENT = 0.0001;
constexpr double DEG_TO_RAD = 0.0174532925199433;

// A field of a typed coordinate: an optional sign and a plain decimal number. Anything else
// (two points, an inner sign) is refused rather than read up to where it goes wrong.
bool ReadNumber(const QString& field, double& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!number.match(field).hasMatch())
        return false;
    bool ok = false;
    value = field.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

CCmdDrawLine::CCmdDrawLine() : CDrawCmd(QStringLiteral("DRAWLINE"), CURSOR_LINE)
{
}

CCmdDrawLine::~CCmdDrawLine()
{
    delete m_pMenu.data();
}

QString CCmdDrawLine::GetSubCmdName(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_Str(QStringLiteral("LINE"), QStringLiteral("Line"));
}

void CCmdDrawLine::Run(int nSubCmd, quintptr dwValue)
{
    CDrawCmd::Run(nSubCmd, dwValue);
    if (CFennix* dm = GetDM(); dm && dm->GetPickCount() > 0) {
        UnpickAll();
        RedrawView();
    }
    SetCmdCursor();
    switch (nSubCmd) {
    case SUB_START:
        // A polyline goes on from its curve as long as that is still a top-level entity the
        // operator can see and change.
        if (m_pCurve && IsCurveInDocument()) {
            m_ptSegStart = m_pCurve->m_chain.GetEnd();
            m_ptNew = m_ptLast = m_ptSegStart;
            m_nState = 1;
        } else {
            m_pCurve = nullptr;
            m_nState = 0;
        }
        break;
    case SUB_FINISH:
        Finish();
        return;
    case SUB_INPUT:
        InputCoordinate();
        break;
    default:
        break;
    }
    ShowPromptMsg();
}

void CCmdDrawLine::StopByOther()
{
    m_pCurve = nullptr;
    m_nState = 0;
    m_bHasMouse = false;
    CDrawCmd::StopByOther();
}

void CCmdDrawLine::Finish()
{
    m_pCurve = nullptr;
    m_nState = 0;
    m_bHasMouse = false;
    StopBySelf();
}

int CCmdDrawLine::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    return 0;
}

int CCmdDrawLine::OnLButtonUp(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    const Pt2d q = SnapPoint(point);
    m_ptMouse = q;
    m_bHasMouse = true;
    if (m_nState == 0) {
        m_ptSegStart = m_ptNew = m_ptLast = q;
        m_nState = 1;
        ShowPromptMsg();
        RedrawView();
        return 1;
    }
    m_ptNew = q;
    AddSegment();
    ShowPromptMsg();
    return 1;
}

int CCmdDrawLine::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    SetCmdCursor();
    m_ptMouse = SnapPoint(point);
    m_bHasMouse = true;
    RedrawView();
    return 1;
}

int CCmdDrawLine::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    PopupMenu({{ID_MENU_FINISH, gf_Str(QStringLiteral("MENU_FINISH"), QStringLiteral("&Finish"))},
               {ID_MENU_COOR, gf_Str(QStringLiteral("MENU_COOR"), QStringLiteral("&Input coordinate"))}});
    return 1;
}

void CCmdDrawLine::ShowPromptMsg()
{
    ShowTip(QStringLiteral("%1:%2(%3)")
                .arg(GetSubCmdName(0),
                     gf_Str(QStringLiteral("INPUTPT"), QStringLiteral("Input point")),
                     gf_Str(QStringLiteral("RIGHTCOOR"),
                            QStringLiteral("Click mouse right button to input coordinate"))));
}

void CCmdDrawLine::DrawPreview(CDrawDC* dc, QPainter* p)
{
    if (m_nState == 1)
        dc->Draw_Line(p, m_ptNew, m_ptMouse, nullptr, 1);
}

bool CCmdDrawLine::IsCurveInDocument() const
{
    const CFennix* dm = GetDM();
    if (!dm || !m_pCurve)
        return false;
    for (const CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        if (e == m_pCurve)
            return !e->IsHide() && !e->IsLock();
    return false;
}

void CCmdDrawLine::AddSegment()
{
    if (m_ptNew.Distance(m_ptLast) < MIN_SEGMENT)
        return;
    const Pt2d previous = m_ptLast;
    m_ptLast = m_ptNew;
    CFennix* dm = GetDM();
    if (!dm)
        return;
    CDrawDC* dc = gf_GetDrawDC();
    // A curve that left the document meanwhile (deleted, undone, hidden, locked) must not grow
    // out of sight: the polyline goes on as a new curve.
    if (m_pCurve && !IsCurveInDocument()) {
        m_pCurve = nullptr;
        m_ptSegStart = previous;
    }
    const QString name = GetSubCmdName(GetCurSubCmd());
    if (!m_pCurve) {
        dm->BeginUndo(name);
        auto* curve = new CEntCurve2d(m_ptSegStart, m_ptNew);
        curve->SetPen(GetDefaultPen());
        curve->UpdateBox(UPDATEBOX_SELF);
        curve->m_ptRotCen = curve->GetBox().GetCenterPt();
        if (!curve->UD_AddToChildTail(dm)) {
            delete curve;
            dm->EndUndo();
            return;
        }
        m_pCurve = curve;
        m_ptSegStart = m_ptNew;
        dm->UpdateBox(UPDATEBOX_SELF);
        dm->EndUndo();
    } else {
        dm->BeginUndo(name);
        // Recorded, so that undo takes the section off again.
        m_pCurve->UD_Modify(0);
        m_ptSegStart = m_pCurve->m_chain.GetEnd();
        m_pCurve->m_chain.AddSectToTail(new CSectLine2d(m_ptSegStart, m_ptNew));
        m_pCurve->m_chain.UpdateBox();
        m_pCurve->UpdateBox(UPDATEBOX_UP);
        // The pick tool turns a lone curve about its own centre, as it is now.
        m_pCurve->m_ptRotCen = m_pCurve->GetBox().GetCenterPt();
        dm->EndUndo();
    }
    dm->UpdataBoundBox(0);
    if (dc) {
        dc->SetCurBuffer(2);
        m_pCurve->Draw(dc, 0, nullptr, 0);
        dc->SetCurBuffer(1);
    }
    RedrawView();
}

void CCmdDrawLine::InputCoordinate()
{
    QString value;
    QString note;
    Pt2d pt;
    for (;;) {
        if (gf_DlgInputOne(value, gf_Str(QStringLiteral("INPUTCOOR"), QStringLiteral("Input Coordinate")),
                           QString(), note) != IDOK)
            return;
        if (ParseCoordinate(value, pt, m_ptLast))
            break;
        // The box comes back with the text as typed and says what it takes.
        note = gf_Str(QStringLiteral("INVALIDCOOR"),
                      QStringLiteral("Not a coordinate. Type x,y or @dx,dy or distance<angle."));
    }
    if (m_nState == 0) {
        m_ptSegStart = m_ptNew = m_ptLast = pt;
        m_nState = 1;
        ShowPromptMsg();
        RedrawView();
        return;
    }
    m_ptSegStart = m_ptLast;
    m_ptNew = pt;
    AddSegment();
}

int CCmdDrawLine::ParseCoordinate(const QString& text, Pt2d& pt, const Pt2d& base)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QString allowed = QStringLiteral("1234567890,.@<+- ");
    bool relative = false;
    int commas = 0;
    int angles = 0;
    QString first;
    QString second;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!allowed.contains(c))
            return 0;
        if (c == u'@') {
            if (i != 0)
                return 0;
            relative = true;
        } else if (c == u',') {
            if (++commas > 1)
                return 0;
        } else if (c == u'<') {
            if (++angles > 1)
                return 0;
        } else if (c != u' ') {
            (commas + angles == 0 ? first : second).append(c);
        }
    }
    if (commas + angles != 1 || first.isEmpty() || second.isEmpty())
        return 0;
    double a = 0.0;
    double b = 0.0;
    if (!ReadNumber(first, a) || !ReadNumber(second, b))
        return 0;
    Pt2d result;
    if (angles)
        // Polar input is always taken from the base point, with or without '@'.
        result = Pt2d(base.x + a * std::cos(b * DEG_TO_RAD), base.y + a * std::sin(b * DEG_TO_RAD));
    else if (relative)
        result = Pt2d(base.x + a, base.y + b);
    else
        result = Pt2d(a, b);
    if (!CEntity::IsPtInRange(result))
        return 0;
    pt = result;
    return 1;
}
