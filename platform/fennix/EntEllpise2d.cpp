#include "platform/fennix/EntEllpise2d.h"

#include "platform/fennix/EntityFactory.h"
#include "platform/fennix/RecordReader.h"
#include "platform/fennix/RecordWriter.h"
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

// Coordinates beyond this are a broken transformation, not a drawing.
constexpr double MAX_COORD = 1e12;
// Largest factor of a matrix's linear part (a shear of about 89.99999994 degrees).
constexpr double MAX_FACTOR = 1e9;

bool IsMatrixSane(const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            if (!std::isfinite(m.m[r][c]) || std::fabs(m.m[r][c]) > (r < 2 ? MAX_FACTOR : MAX_COORD))
                return false;
    const double det = m.GetDet();
    return std::isfinite(det) && std::fabs(det) > 1e-300;
}

bool IsBoxSane(const Box2d& b)
{
    return !b.IsEmpty() && std::fabs(b.x1) <= MAX_COORD && std::fabs(b.x2) <= MAX_COORD &&
           std::fabs(b.y1) <= MAX_COORD && std::fabs(b.y2) <= MAX_COORD;
}

// Only a move and a scale along the axes (mirrors included).
bool IsAxisAligned(const CMatrix2d& m)
{
    const double s = std::max(std::fabs(m.m[0][0]), std::fabs(m.m[1][1]));
    return std::fabs(m.m[0][1]) <= 1e-12 * s && std::fabs(m.m[1][0]) <= 1e-12 * s;
}

void WriteMatrix(CRecordWriter& w, const CMatrix2d& m)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            w.WriteDouble(m.m[r][c]);
}

int ReadMatrix(CRecordReader& r, CMatrix2d& m)
{
    CMatrix2d t;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            if (!r.ReadDouble(t.m[i][c]))
                return 0;
    m = t;
    return 1;
}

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
    if (m_bUseMatrix)
        chain.Transform(m_matrix, TRANS_GENERAL);
    chain.SetCloseFlag(IsArc() ? 0 : 1);
    chain.UpdateBox();
    m_chain = chain;
    UpdateBox(UPDATEBOX_SELF);
    return 1;
}

void CEntEllpise2d::ApplyMatrix(const CMatrix2d& m)
{
    const CMatrix2d total = m_bUseMatrix ? m_matrix * m : m;
    if (!IsAxisAligned(total)) {
        m_matrix = total;
        m_bUseMatrix = 1;
        return;
    }
    const Pt2d a = m_ptMin * total, b = m_ptMax * total;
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
    m_ptMin.Set(std::min(a.x, b.x), std::min(a.y, b.y));
    m_ptMax.Set(std::max(a.x, b.x), std::max(a.y, b.y));
    m_matrix.Identity();
    m_bUseMatrix = 0;
}

int CEntEllpise2d::Transform(const CMatrix2d& m, int kind)
{
    if (!IsMatrixSane(m))
        return 0;
    CEntEllpise2d trial(*this);
    trial.ApplyMatrix(m);
    if ((trial.m_bUseMatrix && !IsMatrixSane(trial.m_matrix)) || !trial.ReCalcCurve() ||
        !IsBoxSane(trial.m_chain.GetBox()))
        return 0;
    *this = trial;
    return CEntity::Transform(m, kind);
}

int CEntEllpise2d::MoveNode(const NodePosParam& node, const Pt2d& p)
{
    (void)node;
    (void)p;
    return 0;
}

int CEntEllpise2d::WriteOwn(CRecordWriter& w) const
{
    w.WritePt(m_ptMin);
    w.WritePt(m_ptMax);
    w.WriteI32(m_nFlag);
    w.WriteDouble(m_dStartAngle);
    w.WriteDouble(m_dEndAngle);
    WriteMatrix(w, m_matrix);
    w.WriteI32(m_bUseMatrix);
    return 1;
}

int CEntEllpise2d::ReadOwn(CRecordReader& r)
{
    CEntEllpise2d t;
    qint32 flag, use;
    if (!r.ReadPt(t.m_ptMin) || !r.ReadPt(t.m_ptMax) || !r.ReadI32(flag) ||
        !r.ReadDouble(t.m_dStartAngle) || !r.ReadDouble(t.m_dEndAngle) || !ReadMatrix(r, t.m_matrix) ||
        !r.ReadI32(use))
        return 0;
    t.m_nFlag = flag;
    t.m_bUseMatrix = use ? 1 : 0;
    if (t.m_bUseMatrix && !IsMatrixSane(t.m_matrix))
        return 0;
    if (!t.ReCalcCurve() || !IsBoxSane(t.m_chain.GetBox()))
        return 0;
    m_ptMin = t.m_ptMin;
    m_ptMax = t.m_ptMax;
    m_nFlag = t.m_nFlag;
    m_dStartAngle = t.m_dStartAngle;
    m_dEndAngle = t.m_dEndAngle;
    m_matrix = t.m_matrix;
    m_bUseMatrix = t.m_bUseMatrix;
    m_chain = t.m_chain;
    return 1;
}
