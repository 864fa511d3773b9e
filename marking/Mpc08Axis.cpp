#include "marking/Mpc08Axis.h"

#include "marking/Mpc08Lib.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <climits>
#include <cmath>

namespace {

int g_nWaitMarginMs = 10000;

CMpc08Lib* Lib()
{
    CMpc08Lib* lib = gf_GetMpc08Lib();
    return lib->IsLoaded() ? lib : nullptr;
}

// Pulses for a speed the card takes; a value beyond int is held at the largest.
double SpeedPulses(const CMpc08Axis& axis, double mm)
{
    const double p = std::trunc(mm / axis.m_dDistPerPulse);
    return std::isfinite(p) ? std::clamp(p, double(INT_MIN), double(INT_MAX)) : 0.0;
}

void RangeMessage(double target, double lo, double hi)
{
    AfxMessageBox(QString::asprintf("运动超出工作范围！%.3f(%.3f,%.3f)", target, lo, hi));
}

} // namespace

void CMpc08Axis::SetWaitMargin(int ms)
{
    g_nWaitMarginMs = ms;
}

bool CMpc08Axis::ToPulses(double mm, int* pulses) const
{
    const double p = std::trunc(mm / m_dDistPerPulse);
    if (!std::isfinite(p) || p < double(INT_MIN) || p > double(INT_MAX))
        return false;
    *pulses = int(p);
    return true;
}

bool CMpc08Axis::SetDistPerPulse(double d)
{
    if (!std::isfinite(d) || d <= 0.0)
        return false;
    m_dDistPerPulse = d;
    ApplySpeeds();
    return true;
}

void CMpc08Axis::ApplySpeeds()
{
    if (CMpc08Lib* lib = Lib()) {
        lib->set_conspeed(GetChannel(), SpeedPulses(*this, m_dHomeSpeed));
        lib->set_maxspeed(GetChannel(), SpeedPulses(*this, m_dMaxSpeed));
        lib->set_profile(GetChannel(), SpeedPulses(*this, m_dMinSpeed), SpeedPulses(*this, m_dMaxSpeed),
                         SpeedPulses(*this, m_dAccelerate));
    }
    m_dSpeed = m_dMaxSpeed;
}

void CMpc08Axis::SetSpeed(double v)
{
    if (std::fabs(v - m_dSpeed) <= 0.001)
        return;
    if (CMpc08Lib* lib = Lib())
        lib->set_maxspeed(GetChannel(), SpeedPulses(*this, v));
    m_dSpeed = v;
}

int CMpc08Axis::MoveAbs(double target, int, int wait)
{
    int pulses = 0;
    if (!(target > m_dMinCoor && target < m_dMaxCoor) || !ToPulses(target, &pulses)) {
        RangeMessage(target, m_dMinCoor, m_dMaxCoor);
        return 0;
    }
    m_dPos = target;
    const long steps = long(pulses) - long(m_nPulse);
    if (steps == 0)
        return 1;
    m_dWaitMm = std::fabs(double(steps) * m_dDistPerPulse);
    if (CMpc08Lib* lib = Lib())
        lib->fast_pmove(GetChannel(), steps);
    if (wait)
        return WaitDone();
    return 1;
}

int CMpc08Axis::MoveToSpeed(double pos, double speed, int reserved, int wait)
{
    SetSpeed(std::max(speed, m_dMinSpeed));
    return MoveAbs(pos + m_dHomeOffset, reserved, wait);
}

int CMpc08Axis::MoveTo(double pos, int reserved, int wait)
{
    SetSpeed(m_dMaxSpeed);
    return MoveAbs(pos + m_dHomeOffset, reserved, wait);
}

int CMpc08Axis::IsMoving()
{
    CMpc08Lib* lib = Lib();
    return lib && lib->check_done(GetChannel()) == 1 ? 1 : 0;
}

int CMpc08Axis::IsHome()
{
    CMpc08Lib* lib = Lib();
    return lib && lib->check_home(GetChannel()) == 1 ? 1 : 0;
}

int CMpc08Axis::ResetPosition()
{
    CMpc08Lib* lib = Lib();
    if (!lib)
        return 1;
    lib->reset_pos(GetChannel());
    m_nPulse = int(lib->get_abs_pos(GetChannel()));
    m_dPos = 0.0;
    return 1;
}

int CMpc08Axis::UpdatePosition()
{
    CMpc08Lib* lib = Lib();
    if (!lib)
        return 1;
    m_nPulse = int(lib->get_abs_pos(GetChannel()));
    m_dPos = m_nPulse * m_dDistPerPulse;
    return 1;
}

int CMpc08Axis::WaitDone()
{
    CMpc08Lib* lib = Lib();
    if (!lib)
        return 1;
    // A card that never reports the end must not hang the program.
    const double seconds = m_dMinSpeed > 0.0 ? m_dWaitMm / m_dMinSpeed : 0.0;
    const qint64 limit = qint64(std::min(seconds * 1000.0, 1e12)) + g_nWaitMarginMs;
    QElapsedTimer t;
    t.start();
    while (IsMoving()) {
        if (t.elapsed() > limit)
            return 0;
        QCoreApplication::processEvents();
    }
    m_nPulse = int(lib->get_abs_pos(GetChannel()));
    return 1;
}

int CMpc08Axis::GoHome(int wait)
{
    while (IsHome()) {
        if (!MoveTo(GetUserPos() + 1.0, 0, 1))
            return 0;
    }
    ApplySpeeds();
    m_dWaitMm = std::fabs(m_dMaxCoor - m_dMinCoor);
    if (CMpc08Lib* lib = Lib())
        lib->con_hmove(GetChannel(), m_nHomeFlag == 1 ? 1 : -1);
    if (!wait)
        return 1;
    if (!WaitDone())
        return 0;
    ResetPosition();
    if (std::fabs(m_dHomeOffset) > 0.0001 && !MoveAbs(m_dHomeOffset, 0, 1))
        return 0;
    m_bHomed = 1;
    return 1;
}

void CMpc08Axis::Load(const CQIniFile& ini, const QString& section)
{
    struct Key
    {
        const char* name;
        double* value;
        bool positive;   // must be above 0
    };
    const Key keys[] = {
        {"m_dMinCoor", &m_dMinCoor, false},   {"m_dMaxCoor", &m_dMaxCoor, false},
        {"m_dMinSpeed", &m_dMinSpeed, true},  {"m_dMaxSpeed", &m_dMaxSpeed, true},
        {"m_dAccelerate", &m_dAccelerate, true}, {"m_dHomeSpeed", &m_dHomeSpeed, true},
        {"m_dHomeOffset", &m_dHomeOffset, false},
    };
    const auto read = [&](const char* name, double* out) {
        const QString text = ini.GetValue(section, QString::fromLatin1(name)).trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (text.isEmpty() || !ok || !std::isfinite(v))
            return false;
        *out = v;
        return true;
    };
    for (const Key& k : keys) {
        double v = 0.0;
        if (read(k.name, &v) && (!k.positive || v > 0.0))
            *k.value = v;
    }
    double d = 0.0;
    if (read("m_dDistPerPulse", &d) && d > 0.0)
        m_dDistPerPulse = d;
    const QString flag = ini.GetValue(section, QStringLiteral("m_nHomeFlag")).trimmed();
    bool ok = false;
    const int f = flag.toInt(&ok, 10);
    if (ok)
        m_nHomeFlag = f;
}

void CMpc08Axis::Save(CQIniFile& ini, const QString& section) const
{
    ini.SetValueF(section, QStringLiteral("m_dDistPerPulse"), m_dDistPerPulse);
    ini.SetValueF(section, QStringLiteral("m_dMinCoor"), m_dMinCoor);
    ini.SetValueF(section, QStringLiteral("m_dMaxCoor"), m_dMaxCoor);
    ini.SetValueF(section, QStringLiteral("m_dMinSpeed"), m_dMinSpeed);
    ini.SetValueF(section, QStringLiteral("m_dMaxSpeed"), m_dMaxSpeed);
    ini.SetValueF(section, QStringLiteral("m_dAccelerate"), m_dAccelerate);
    ini.SetValueI(section, QStringLiteral("m_nHomeFlag"), m_nHomeFlag);
    ini.SetValueF(section, QStringLiteral("m_dHomeSpeed"), m_dHomeSpeed);
    ini.SetValueF(section, QStringLiteral("m_dHomeOffset"), m_dHomeOffset);
}
