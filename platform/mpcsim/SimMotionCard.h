#pragma once

// The simulated motion card: what the axis driver binds when no card library is installed. It
// offers the card functions the driver calls, under their export names (GetExport), with these
// signatures (channels 1..axes; speeds in pulses/s; positions in pulses):
//   int auto_set();  int init_board();  int get_max_axe();
//   int set_maxspeed(int ch, double v);  int set_conspeed(int ch, double v);
//   int set_profile(int ch, double vl, double vh, double acc);
//   int con_hmove(int ch, int dir);                    dir +1 or -1, at the constant speed
//   int fast_pmove(int ch, long steps);                relative, at the maximum speed
//   int fast_pmove2(int ch1, long s1, int ch2, long s2);
//   int reset_pos(int ch);  int get_abs_pos(int ch, long* pos);
//   int check_done(int ch);                            1 while the axis moves, else 0
//   int check_home(int ch);                            1 while the home switch is made
//   int checkin_byte(int card);                        the input byte, active low
//   int outport_bit(int card, int bit, int on);        bit 0..15; 0 on success
// A call with a bad channel returns -1 and changes nothing.
//
// Motion runs in simulated time: with time rate 0 (the default) each check_done or check_home
// call lets STEP_SECONDS pass, so a polling caller sees the move end at once in real time; with a
// rate r > 0 simulated time follows real time times r. A homing move runs until the switch is
// made (the axis stops on the switch's near edge) or, moving away from it, TRAVEL pulses.
//
// Settings: [SIMMOTION] of "ZelSim.ini" in the work directory: ON (1; 0: no simulated card),
// AXES (4, 1 to 8), PULSERATE (the highest pulse rate, 1000000), HOME1..HOME8 (home switch
// centres in pulses, 0), HOMEWIDTH (half the switch's width in pulses, 50), TIMERATE (0).
// Bad values keep the defaults. Tests drive the card through the control part: faults, inputs,
// the trace of every call.

#include <QString>
#include <QStringList>

#include <array>

class CSimMotionCard
{
public:
    static constexpr int MAX_AXES = 8;
    static constexpr double STEP_SECONDS = 0.01;
    static constexpr long TRAVEL = 100000000L;

    struct Settings
    {
        bool on = true;
        int axes = 4;
        double pulseRate = 1000000.0;
        std::array<long, MAX_AXES> home{};
        long homeWidth = 50;
        double timeRate = 0.0;
    };
    static Settings ReadSettings();

    // The process-wide card, created with the settings on first use; null when they switch it off.
    static CSimMotionCard* Get();
    // Drops the card, so the next Get reads the settings again (tests).
    static void Reset();
    // The function of an export name, null for one the card does not offer.
    static void* GetExport(const char* name);

    // --- control part (tests)
    enum Fault {
        FAULT_NONE = 0,
        FAULT_AUTOSET = 1,    // auto_set returns 0
        FAULT_INITBOARD = 2,  // init_board returns -1
    };
    void SetFault(int fault) { m_nFault = fault; }
    // A stuck axis never ends its moves.
    void SetStuck(int ch, bool stuck);
    void SetInputs(int byte) { m_nInputs = byte & 0xFF; }
    int GetOutputs() const { return m_nOutputs; }
    // Where the axis really is (the pulse counter is this minus the last reset).
    long GetPhysical(int ch) const;
    void SetPhysical(int ch, long pos);
    bool IsMoving(int ch) const;
    double GetMaxSpeed(int ch) const;
    double GetConSpeed(int ch) const;
    void Advance(double seconds);
    const QStringList& GetTrace() const { return m_trace; }
    void ClearTrace() { m_trace.clear(); }
    const Settings& GetSettings() const { return m_settings; }

    // --- the card functions (the exports call these)
    int AutoSet();
    int InitBoard();
    int GetMaxAxe();
    int SetMaxSpeed(int ch, double v);
    int SetConSpeed(int ch, double v);
    int SetProfile(int ch, double vl, double vh, double acc);
    int HomeMove(int ch, int dir);
    int PMove(int ch, long steps);
    int PMove2(int ch1, long s1, int ch2, long s2);
    int ResetPos(int ch);
    int GetAbsPos(int ch, long* pos);
    int CheckDone(int ch);
    int CheckHome(int ch);
    int CheckInByte(int card);
    int OutportBit(int card, int bit, int on);

    explicit CSimMotionCard(const Settings& s);

private:
    struct Axis
    {
        double pos = 0.0;        // physical, pulses
        long offset = 0;         // counter = pos - offset
        double target = 0.0;
        double speed = 0.0;      // of the move running
        double maxSpeed = 1000.0;
        double conSpeed = 1000.0;
        bool moving = false;
        bool homing = false;
        int dir = 0;
        bool stuck = false;
    };
    bool Valid(int ch) const { return ch >= 1 && ch <= m_settings.axes; }
    bool OnSwitch(int ch) const;
    void Poll();
    void Log(const QString& call);

    Settings m_settings;
    std::array<Axis, MAX_AXES> m_axes{};
    int m_nFault = FAULT_NONE;
    int m_nInputs = 0xFF;
    int m_nOutputs = 0;
    double m_dRealMark = -1.0;
    QStringList m_trace;
};
