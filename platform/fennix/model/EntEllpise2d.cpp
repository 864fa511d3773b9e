#include "platform/fennix/model/EntEllpise2d.h"

#include "platform/fennix/model/EntityFactory.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/gometa/SectEllipse2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

REGISTER_ENTITY_KIND(CEntEllpise2d, ENT_ELLIPSE)

namespace {

// The turn, two turns, least sweep and arc limit of the stored angles.
constexpr double TURN = 6.28318530718;
constexpr double TWO_TURNS = 12.56637061436;
constexpr double MIN_SWEEP = 0.001;
constexpr double ARC_LIMIT = 6.27318530718;

} // namespace

CEntEllpise2d::CEntEllpise2d(const Pt2d& p1, const Pt2d& p2)
    : m_ptMin(std::min(p1.x, p2.x), std::min(p1.y, p2.y)),
      m_ptMax(std::max(p1.x, p2.x), std::max(p1.y, p2.y))
{
    ReCalcCurve();
}

int CEntEllpise2d::NormalizeAngles(int clockwise, double& s, double& e)
{
    if (!std::isfinite(s) || !std::isfinite(e))
        return 0;
    double a = s, b = e;
    // Whole turns off first: stepping by one turn would never end once a turn no longer
    // changes a huge angle.
    if (std::fabs(a) > TWO_TURNS || std::fabs(b) > TWO_TURNS) {
        a = std::fmod(a, TURN);
        b = std::fmod(b, TURN);
    }
    if (clockwise) {
        while (a < b)
            a += TURN;
        while (a - b > TURN)
            b += TURN;
        if (!(a - b > MIN_SWEEP))
            b = a - TURN;
        while (b < 0.0) {
            a += TURN;
            b += TURN;
        }
        while (a > TWO_TURNS) {
            a -= TURN;
            b -= TURN;
        }
    } else {
        while (a > b)
            a -= TURN;
        while (b - a > TURN)
            b -= TURN;
        if (!(b - a > MIN_SWEEP))
            b = a + TURN;
        while (a < 0.0) {
            a += TURN;
            b += TURN;
        }
        while (b > TWO_TURNS) {
            a -= TURN;
            b -= TURN;
        }
    }
    s = a;
    e = b;
    return 1;
}

bool CEntEllpise2d::IsArcSweep(double s, double e)
{
    return std::fabs(e - s) < ARC_LIMIT;
}

int CEntEllpise2d::SetAngles(double s, double e, int clockwise)
{
    if (!NormalizeAngles(clockwise, s, e))
        return 0;
    m_dStartAngle = s;
    m_dEndAngle = e;
    m_nFlag = (m_nFlag & ~(ELLF_CLOCKWISE | ELLF_ARC)) | (clockwise ? ELLF_CLOCKWISE : 0) |
              (IsArcSweep(s, e) ? ELLF_ARC : 0);
    return 1;
}

int CEntEllpise2d::MoveLocalNode(const Pt2d& from, const Pt2d& to)
{
    const Pt2d c = (m_ptMin + m_ptMax) * 0.5;
    const double rx = 0.5 * std::fabs(m_ptMax.x - m_ptMin.x);
    const double ry = 0.5 * std::fabs(m_ptMax.y - m_ptMin.y);
    const double d = c.Distance(to);
    if (!(d >= kMinShapeSize))
        return 0;
    // The node's parameter angle: |cos| against |sin| says which axis it lies nearer to.
    const Pt2d q = from - c;
    if (std::fabs(q.x) * ry >= std::fabs(q.y) * rx) {
        m_ptMin.x = c.x - d;
        m_ptMax.x = c.x + d;
    } else {
        m_ptMin.y = c.y - d;
        m_ptMax.y = c.y + d;
    }
    return 1;
}

int CEntEllpise2d::ReCalcCurve()
{
    if (!SetAngles(m_dStartAngle, m_dEndAngle, IsClockwise() ? 1 : 0))
        return 0;
    const Pt2d c = (m_ptMin + m_ptMax) * 0.5;
    const double rx = 0.5 * std::fabs(m_ptMax.x - m_ptMin.x);
    const double ry = 0.5 * std::fabs(m_ptMax.y - m_ptMin.y);
    CSectEllipse2d* sect = new CSectEllipse2d;
    if (!sect->Create(c, Pt2d(rx, 0.0), Pt2d(0.0, ry), m_dStartAngle, m_dEndAngle)) {
        delete sect;
        return 0;
    }
    CSectChain chain;
    chain.AddSectToTail(sect);
    return SetOutline(chain, IsArc() ? 0 : 1);
}

void CEntEllpise2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = GetTotalMatrix(m);
    if (!IsAxisAligned(total)) {
        KeepPending(total);
        return;
    }
    double s = m_dStartAngle, e = m_dEndAngle;
    int cw = IsClockwise() ? 1 : 0;
    // A mirror reflects the parameter angles and turns the direction round.
    if (total.m[0][0] < 0.0) {
        s = std::numbers::pi - s;
        e = std::numbers::pi - e;
        cw = !cw;
    }
    if (total.m[1][1] < 0.0) {
        s = -s;
        e = -e;
        cw = !cw;
    }
    SetAngles(s, e, cw);
    TransformBox(total, m_ptMin, m_ptMax);
    ClearPending();
}

int CEntEllpise2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptMin);
    w.WritePt(m_ptMax);
    w.WriteI32(m_nFlag);
    w.WriteDouble(m_dStartAngle);
    w.WriteDouble(m_dEndAngle);
    WriteShapeMatrix(w);
    return 1;
}

int CEntEllpise2d::ReadOwn(CRecordReader& r)
{
    CEntEllpise2d t;
    qint32 flag;
    if (!r.ReadPt(t.m_ptMin) || !r.ReadPt(t.m_ptMax) || !r.ReadI32(flag) ||
        !r.ReadDouble(t.m_dStartAngle) || !r.ReadDouble(t.m_dEndAngle) || !t.ReadShapeMatrix(r))
        return 0;
    t.m_nFlag = flag;
    if (!t.IsShapeValid())
        return 0;
    m_ptMin = t.m_ptMin;
    m_ptMax = t.m_ptMax;
    m_nFlag = t.m_nFlag;
    m_dStartAngle = t.m_dStartAngle;
    m_dEndAngle = t.m_dEndAngle;
    TakeShapeFrom(t);
    return 1;
}
