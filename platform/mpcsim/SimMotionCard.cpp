#include "platform/mpcsim/SimMotionCard.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CSimMotionCard> g_card;
bool g_bRead = false;   // the settings were read (and may have switched the card off)

QElapsedTimer& RealClock()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return t;
}

CSimMotionCard* C()
{
    return CSimMotionCard::Get();
}

// The exports: plain functions, as a loaded library would give.
int x_auto_set() { return C() ? C()->AutoSet() : -1; }
int x_init_board() { return C() ? C()->InitBoard() : -1; }
int x_get_max_axe() { return C() ? C()->GetMaxAxe() : 0; }
int x_set_maxspeed(int ch, double v) { return C() ? C()->SetMaxSpeed(ch, v) : -1; }
int x_set_conspeed(int ch, double v) { return C() ? C()->SetConSpeed(ch, v) : -1; }
int x_set_profile(int ch, double vl, double vh, double a) { return C() ? C()->SetProfile(ch, vl, vh, a) : -1; }
int x_con_hmove(int ch, int dir) { return C() ? C()->HomeMove(ch, dir) : -1; }
int x_fast_pmove(int ch, long s) { return C() ? C()->PMove(ch, s) : -1; }
int x_fast_pmove2(int c1, long s1, int c2, long s2) { return C() ? C()->PMove2(c1, s1, c2, s2) : -1; }
int x_reset_pos(int ch) { return C() ? C()->ResetPos(ch) : -1; }
int x_get_abs_pos(int ch, long* pos) { return C() ? C()->GetAbsPos(ch, pos) : -1; }
int x_check_done(int ch) { return C() ? C()->CheckDone(ch) : -1; }
int x_check_home(int ch) { return C() ? C()->CheckHome(ch) : -1; }
int x_checkin_byte(int card) { return C() ? C()->CheckInByte(card) : -1; }
int x_outport_bit(int card, int bit, int on) { return C() ? C()->OutportBit(card, bit, on) : -1; }

struct Export
{
    const char* name;
    void* fn;
};

const Export EXPORTS[] = {
    {"auto_set", reinterpret_cast<void*>(&x_auto_set)},
    {"init_board", reinterpret_cast<void*>(&x_init_board)},
    {"get_max_axe", reinterpret_cast<void*>(&x_get_max_axe)},
    {"set_maxspeed", reinterpret_cast<void*>(&x_set_maxspeed)},
    {"set_conspeed", reinterpret_cast<void*>(&x_set_conspeed)},
    {"set_profile", reinterpret_cast<void*>(&x_set_profile)},
    {"con_hmove", reinterpret_cast<void*>(&x_con_hmove)},
    {"fast_pmove", reinterpret_cast<void*>(&x_fast_pmove)},
    {"fast_pmove2", reinterpret_cast<void*>(&x_fast_pmove2)},
    {"reset_pos", reinterpret_cast<void*>(&x_reset_pos)},
    {"get_abs_pos", reinterpret_cast<void*>(&x_get_abs_pos)},
    {"check_done", reinterpret_cast<void*>(&x_check_done)},
    {"check_home", reinterpret_cast<void*>(&x_check_home)},
    {"checkin_byte", reinterpret_cast<void*>(&x_checkin_byte)},
    {"outport_bit", reinterpret_cast<void*>(&x_outport_bit)},
};

bool ReadPositive(const CQIniFile& ini, const QString& sec, const char* key, double* out)
{
    if (!ini.HasKey(sec, QString::fromLatin1(key)))
        return false;
    bool ok = false;
    const double v = ini.GetValue(sec, QString::fromLatin1(key)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0.0)
        return false;
    *out = v;
    return true;
}

} // namespace

CSimMotionCard::Settings CSimMotionCard::ReadSettings()
{
    Settings s;
    CQIniFile ini(gf_GetWorkFile(QStringLiteral("ZelSim.ini")));
    if (!ini.ReadFile())
        return s;
    const QString sec = QStringLiteral("SIMMOTION");
    bool ok = false;
    const auto readInt = [&](const char* key, long lo, long hi, long* out) {
        const long v = ini.GetValue(sec, QString::fromLatin1(key)).trimmed().toLong(&ok);
        if (ok && v >= lo && v <= hi)
            *out = v;
    };
    long on = 1, axes = s.axes, width = s.homeWidth;
    readInt("ON", 0, 1, &on);
    s.on = on != 0;
    readInt("AXES", 1, MAX_AXES, &axes);
    s.axes = int(axes);
    readInt("HOMEWIDTH", 1, TRAVEL, &width);
    s.homeWidth = width;
    for (int i = 0; i < MAX_AXES; ++i) {
        const QByteArray key = "HOME" + QByteArray::number(i + 1);
        readInt(key.constData(), -TRAVEL, TRAVEL, &s.home[size_t(i)]);
    }
    ReadPositive(ini, sec, "PULSERATE", &s.pulseRate);
    double rate = 0.0;
    if (ReadPositive(ini, sec, "TIMERATE", &rate))
        s.timeRate = rate;
    return s;
}

CSimMotionCard* CSimMotionCard::Get()
{
    if (!g_bRead) {
        g_bRead = true;
        const Settings s = ReadSettings();
        if (s.on)
            g_card = std::make_unique<CSimMotionCard>(s);
    }
    return g_card.get();
}

void CSimMotionCard::Reset()
{
    g_card.reset();
    g_bRead = false;
}

void* CSimMotionCard::GetExport(const char* name)
{
    for (const Export& e : EXPORTS)
        if (std::strcmp(e.name, name) == 0)
            return e.fn;
    return nullptr;
}

CSimMotionCard::CSimMotionCard(const Settings& s) : m_settings(s)
{
}

void CSimMotionCard::Log(const QString& call)
{
    m_trace << call;
}

void CSimMotionCard::SetStuck(int ch, bool stuck)
{
    if (Valid(ch))
        m_axes[size_t(ch - 1)].stuck = stuck;
}

long CSimMotionCard::GetPhysical(int ch) const
{
    return Valid(ch) ? std::lround(m_axes[size_t(ch - 1)].pos) : 0;
}

void CSimMotionCard::SetPhysical(int ch, long pos)
{
    if (Valid(ch))
        m_axes[size_t(ch - 1)].pos = double(pos);
}

bool CSimMotionCard::IsMoving(int ch) const
{
    return Valid(ch) && m_axes[size_t(ch - 1)].moving;
}

double CSimMotionCard::GetMaxSpeed(int ch) const
{
    return Valid(ch) ? m_axes[size_t(ch - 1)].maxSpeed : 0.0;
}

double CSimMotionCard::GetConSpeed(int ch) const
{
    return Valid(ch) ? m_axes[size_t(ch - 1)].conSpeed : 0.0;
}

bool CSimMotionCard::OnSwitch(int ch) const
{
    const Axis& a = m_axes[size_t(ch - 1)];
    return std::fabs(a.pos - double(m_settings.home[size_t(ch - 1)])) <= double(m_settings.homeWidth);
}

void CSimMotionCard::Advance(double seconds)
{
    for (int ch = 1; ch <= m_settings.axes; ++ch) {
        Axis& a = m_axes[size_t(ch - 1)];
        if (!a.moving || a.stuck)
            continue;
        const double step = a.speed * seconds;
        double to = a.target;
        if (a.homing) {
            // The switch's near edge in the direction of travel, when it lies ahead.
            const double home = double(m_settings.home[size_t(ch - 1)]);
            const double edge = a.dir > 0 ? home - double(m_settings.homeWidth) : home + double(m_settings.homeWidth);
            if ((a.dir > 0 && edge >= a.pos) || (a.dir < 0 && edge <= a.pos))
                to = edge;
        }
        if (std::fabs(to - a.pos) <= step) {
            a.pos = to;
            a.moving = false;
            a.homing = false;
        } else {
            a.pos += to > a.pos ? step : -step;
        }
    }
}

void CSimMotionCard::Poll()
{
    if (m_settings.timeRate <= 0.0) {
        Advance(STEP_SECONDS);
        return;
    }
    const double now = double(RealClock().nsecsElapsed()) / 1e9;
    if (m_dRealMark >= 0.0)
        Advance((now - m_dRealMark) * m_settings.timeRate);
    m_dRealMark = now;
}

int CSimMotionCard::AutoSet()
{
    Log(QStringLiteral("auto_set()"));
    return m_nFault == FAULT_AUTOSET ? 0 : 1;
}

int CSimMotionCard::InitBoard()
{
    Log(QStringLiteral("init_board()"));
    return m_nFault == FAULT_INITBOARD ? -1 : 1;
}

int CSimMotionCard::GetMaxAxe()
{
    Log(QStringLiteral("get_max_axe()"));
    return m_settings.axes;
}

int CSimMotionCard::SetMaxSpeed(int ch, double v)
{
    Log(QStringLiteral("set_maxspeed(%1,%2)").arg(ch).arg(v));
    if (!Valid(ch) || !(v > 0.0))
        return -1;
    m_axes[size_t(ch - 1)].maxSpeed = std::min(v, m_settings.pulseRate);
    return 0;
}

int CSimMotionCard::SetConSpeed(int ch, double v)
{
    Log(QStringLiteral("set_conspeed(%1,%2)").arg(ch).arg(v));
    if (!Valid(ch) || !(v > 0.0))
        return -1;
    m_axes[size_t(ch - 1)].conSpeed = std::min(v, m_settings.pulseRate);
    return 0;
}

int CSimMotionCard::SetProfile(int ch, double vl, double vh, double acc)
{
    Log(QStringLiteral("set_profile(%1,%2,%3,%4)").arg(ch).arg(vl).arg(vh).arg(acc));
    return Valid(ch) ? 0 : -1;
}

int CSimMotionCard::HomeMove(int ch, int dir)
{
    Log(QStringLiteral("con_hmove(%1,%2)").arg(ch).arg(dir));
    if (!Valid(ch))
        return -1;
    Axis& a = m_axes[size_t(ch - 1)];
    a.dir = dir >= 0 ? 1 : -1;
    a.homing = true;
    a.moving = true;
    a.speed = a.conSpeed;
    a.target = a.pos + double(a.dir) * double(TRAVEL);
    return 0;
}

int CSimMotionCard::PMove(int ch, long steps)
{
    Log(QStringLiteral("fast_pmove(%1,%2)").arg(ch).arg(steps));
    if (!Valid(ch))
        return -1;
    Axis& a = m_axes[size_t(ch - 1)];
    a.homing = false;
    a.target = a.pos + double(steps);
    a.speed = a.maxSpeed;
    a.moving = steps != 0;
    return 0;
}

int CSimMotionCard::PMove2(int ch1, long s1, int ch2, long s2)
{
    Log(QStringLiteral("fast_pmove2(%1,%2,%3,%4)").arg(ch1).arg(s1).arg(ch2).arg(s2));
    if (!Valid(ch1) || !Valid(ch2))
        return -1;
    for (const auto& [ch, s] : {std::pair{ch1, s1}, std::pair{ch2, s2}}) {
        Axis& a = m_axes[size_t(ch - 1)];
        a.homing = false;
        a.target = a.pos + double(s);
        a.speed = a.maxSpeed;
        a.moving = s != 0;
    }
    return 0;
}

int CSimMotionCard::ResetPos(int ch)
{
    Log(QStringLiteral("reset_pos(%1)").arg(ch));
    if (!Valid(ch))
        return -1;
    m_axes[size_t(ch - 1)].offset = std::lround(m_axes[size_t(ch - 1)].pos);
    return 0;
}

int CSimMotionCard::GetAbsPos(int ch, long* pos)
{
    Log(QStringLiteral("get_abs_pos(%1)").arg(ch));
    if (!Valid(ch) || !pos)
        return -1;
    const Axis& a = m_axes[size_t(ch - 1)];
    *pos = std::lround(a.pos) - a.offset;
    return 0;
}

int CSimMotionCard::CheckDone(int ch)
{
    Log(QStringLiteral("check_done(%1)").arg(ch));
    if (!Valid(ch))
        return -1;
    Poll();
    return m_axes[size_t(ch - 1)].moving ? 1 : 0;
}

int CSimMotionCard::CheckHome(int ch)
{
    Log(QStringLiteral("check_home(%1)").arg(ch));
    if (!Valid(ch))
        return -1;
    Poll();
    return OnSwitch(ch) ? 1 : 0;
}

int CSimMotionCard::CheckInByte(int card)
{
    Log(QStringLiteral("checkin_byte(%1)").arg(card));
    return m_nInputs;
}

int CSimMotionCard::OutportBit(int card, int bit, int on)
{
    Log(QStringLiteral("outport_bit(%1,%2,%3)").arg(card).arg(bit).arg(on));
    if (bit < 0 || bit > 15)
        return -1;
    if (on)
        m_nOutputs |= 1 << bit;
    else
        m_nOutputs &= ~(1 << bit);
    return 0;
}
