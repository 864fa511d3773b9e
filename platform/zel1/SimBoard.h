#pragma once

// The simulated marking board: runs lists in simulated time and records what it did. The board
// object (CZelDev) writes lists into it; tests drive and inspect it through the control part
// below. Every operation locks the board, so the focus worker and the user-interface thread can
// share it. Waiting operations call the pump (window messages, or a test's step) between steps,
// never while holding the lock.
//
// Timing of a list, with the parameters in effect (a pen's block or the single commands):
// - a jump takes its length / jump speed, then the jump delay: the position part plus the
//   distance part scaled by the length up to the maximum jump length. A jump (and any wait,
//   delay, dot or axis move) first turns the laser off.
// - the first mark after the laser was off pays the laser-on delay, then each mark takes its
//   length / mark speed. Where the path turns by more than the break angle (0 = straight on,
//   180 = straight back) the polygon delay is paid before the mark; a smaller turn runs on.
// - a negative laser-on delay switches the laser on that long before the marking motion
//   starts. It overlaps the jump delay of the jump just before it (the head already stands at
//   the start point); whatever the jump delay does not cover is waited at the start point with
//   the laser on. It never reaches back over an earlier step or trace record.
// - the laser goes off after the laser-off delay, then the end delay passes. A new parameter
//   block turns the laser off with the delays of the block it replaces before it applies.
// The model leaves out acceleration, end compensation and the minimum and maximum jump delays:
// the motion runs at constant speed from the first to the last microsecond.
//
// Waits for the inputs (a press of the start input, the line's trigger), one rule for every list
// and every rate: a wait sees what the inputs do from the time the board reaches it on its own
// clock: what came once the last command before it that took time (a mark, a jump, a delay) had
// ended counts, what came earlier (while the part before was marked, or before its list had
// anything to run) does not. Every change of the inputs is stamped with the board's time: at rate
// 0 the clock stands while the host does not step the board, so a change counts from where the
// board stands; in real time a command is run as soon as the clock reaches its start, so a
// change is stamped with the wall clock's time on the board's clock, which may lie inside a
// command the board has already run; the board is at a wait once the laser-off and end delays of
// the marks before it have passed (at rate 0, where it stands before them). A wait on a level sees
// the level at any time since; a wait on an edge (the fly trigger on its edge) a change to the
// level since, so a level held on from before starts nothing. A wait that passed took what it
// saw: the next one sees what comes from then on (a press, then its release).

#include "platform/zel1/SimTrace.h"
#include "platform/zel1/SimTypes.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CSimBoard
{
public:
    using Pump = std::function<void()>;
    // Results of Step besides the error codes (which are positive).
    static constexpr int STEP_IDLE = 0;
    static constexpr int STEP_BUSY = -1;

    CSimBoard(int index, int serial, const SimSettings& settings);
    CSimBoard(const CSimBoard&) = delete;
    CSimBoard& operator=(const CSimBoard&) = delete;

    int GetIndex() const { return m_nIndex; }
    int GetSerial() const;
    int GetLaserType() const;
    bool IsAttached() const;

    // ---- list side (the board object) ----
    // Opens a list: on an idle board clears what is left and any fault of the last run; while a
    // list runs the new commands follow it (the board keeps counting parts). 101 when lost.
    int BeginList();
    // Appends commands; waits (pumping) while the list is full. 0, 100 (stop), 101, 10.
    int Append(std::span<const SimCmd> cmds, const std::atomic<int>& stop, const Pump& pump);
    // A parameter block and the command that selects it, put in together.
    int AppendParam(const SimParam& p, const std::atomic<int>& stop, const Pump& pump);
    // Runs up to maxCmds commands (in real time: only what the clock allows). STEP_IDLE when the
    // list has run, STEP_BUSY while it runs, else the code that ended it.
    int Step(int maxCmds);
    // Step by one chunk (SetChunk): what the board runs between two looks of the host.
    int StepChunk();
    // Runs the list to its end: 0, 100 on the stop request, 101, or the code that ended it.
    int RunToIdle(const std::atomic<int>& stop, const Pump& pump);
    // Lets simulated time pass (an immediate move), calling progress with 0..1 (also the share
    // GetProgress reports meanwhile). 0, 100, 101.
    int TimedWait(double us, const std::atomic<int>& stop, const Pump& pump,
                  const std::function<void(double)>& progress);
    // Aborts the list: laser off, list cleared, a STOP record with the code.
    void Abort(int code);
    // Clears the list, faults and laser state; axis counters from 0.
    void ResetBoard();
    bool IsRunning() const;
    int GetPendingCount() const;
    // Simulated time of the last list, µs: of the running one while it runs; 0 for a list
    // opened on an idle board that has not run anything yet.
    double GetLastRunTime() const;
    // Parts of a list: a part ends where the board counts one (a count mark, a fly trigger) and
    // with its list. Time of the last part that ended, µs (of the running one until one ended).
    double GetPartTime() const;
    // Share (0..1) of what the board does now: of an immediate move's time while one runs, else
    // of the running part's commands (1 once its list has run); -1 when there is nothing to
    // tell (idle, a red-light list, a wait of unknown length).
    double GetProgress() const;
    double GetSimTime() const;
    // The board does nothing now on its own clock: it has no list, its list has run, or it is at
    // a wait (reached, or with nothing that takes time before it), so that a change of the inputs
    // now counts for that wait. In real time GetSimTime may be ahead of its clock: a command runs
    // once the clock reaches its start, and takes its time after. In real time the board first
    // runs what its clock has reached, up to a wait (which alone takes the inputs), as a board
    // beside a host does unlooked at: the answer does not depend on when the host last stepped.
    bool IsStanding();
    // A light list: an active mark-request input ends it with 104.
    void SetLightList(int on);

    // ---- configuration from the board object ----
    void SetStopMasks(unsigned short high, unsigned short low);
    void SetMarkRequestInput(int bit, int low);
    void SetTriggerInput(int bit);
    void SetAxisRange(int axis, double lo, double hi, int check);
    // The unit of the coordinates the board is given changed (factor: new units per old): the
    // head stays where it physically is.
    void RescaleHead(double factor);

    // ---- ports ----
    unsigned short GetInputs() const;
    unsigned short GetOutputs() const;
    void WriteOutputs(unsigned short word);
    unsigned short GetLatched() const;
    void ClearLatched();
    // The input word that fired a stop (110).
    unsigned short GetStopSignal() const;
    // 110 when the stop masks fire on the inputs now (also aborts a running list).
    int CheckStopInputs();

    // ---- laser source ----
    SimLaserState GetLaserState() const;
    void UpdateLaserState(const std::function<void(SimLaserState&)>& f);

    // ---- galvo correction (table layout in SimTypes.h) ----
    // Loads a table of SIM_COR_WORDS words; flag 0 keeps it but runs uncorrected. mmPerBit turns
    // the field positions the board receives into command bits. The traced positions of jumps
    // and marks (and the head's place) are the corrected ones. False, keeping the table in use,
    // for a table of another size or a scale that is not positive.
    bool SetCorTable(const std::vector<unsigned short>& words, int flag, double mmPerBitX,
                     double mmPerBitY);
    std::vector<unsigned short> GetCorTable() const;    // empty before a table is loaded
    int GetCorFlag() const;

    // ---- axes ----
    SimAxis GetAxis(int axis) const;
    void SetAxisPos(int axis, double pos, int homed);
    // An immediate axis move (not from a list) that reached its target: an AXISMOVE record.
    void TraceAxisMove(int axis, double target);
    double GetHomeTimeoutUs() const;

    // ---- counters ----
    int GetMarkCount() const;
    void ResetMarkCount();
    int GetFlyWaitCount() const;
    void ResetFlyWaitCount();
    // Laser commands (marks, dots, pixel lines) written to the list and run, counted since the
    // board was made. Those an abort drops leave the written count, so that the two counts
    // compare for what is written next.
    long long GetLaserCmdsWritten() const;
    long long GetLaserCmdsRun() const;
    // Parameter blocks the board holds for the list (a block it has passed is dropped).
    int GetHeldParamCount() const;

    // ---- faults ----
    // The code injected for the op's call now, or 0. Counts the call.
    int CheckFault(const char* op);
    // The ops checked so far, in order (every board-object and low-level call checks its op).
    std::vector<std::string> GetCallLog() const;
    void ClearCallLog();

    // ---- control interface for tests ----
    void SetTimeRate(double rate);      // 0 = instant
    double GetTimeRate() const;
    void SetChunk(int cmds);            // commands between two pump calls
    void SetListCapacity(int cmds);
    void SetInputs(unsigned short word);
    void SetInput(int bit, int level);
    void PulseInput(int bit);           // high then low: seen by latches and waits
    void MoveEncoder(long long pulses);
    long long GetEncoder() const;
    void SetEncoderSpeed(double pulsesPerSecond);
    void SetHomeSwitch(int axis, int found);
    void SetLaserReady(int ready);
    void Unplug();
    void Replug();
    // Returns code on the nth call (1 = the next) of op, counted from now.
    void InjectFault(const std::string& op, int nth, int code);
    void ClearFaults();
    // Whether the board has capability n (IsBoardSupportFun): builtIn unless a test switched
    // it with SetSupportFun.
    void SetSupportFun(int n, int on);
    int SupportFun(int n, int builtIn) const;
    std::vector<SimTraceRec> GetTrace() const;
    void ClearTrace();
    // Called (outside the lock) on unplug (arrived 0) and replug (1); without a hook the USB
    // monitor is told.
    static void SetPlugHook(const std::function<void(int index, int arrived)>& hook);

private:
    struct Fault { std::string op; int left; int code; };
    using Clock = std::chrono::steady_clock;

    void SetInputsLocked(unsigned short word);
    int ExecLocked(const SimCmd& c);          // 0 done, 1 blocked, else a code
    void LaserOnLocked();
    void LaserOffLocked();
    // A mark in direction (dx, dy) (unit vector) turns by more than the break angle.
    bool IsCornerLocked(double dx, double dy) const;
    void TraceLocked(int kind, double x = 0, double y = 0, double v = 0, unsigned a = 0, unsigned b = 0);
    void AbortLocked(int code);
    // Aborts the run with code and keeps it as the list's result.
    int FailLocked(int code);
    void FinishLocked();
    void ClearParamsLocked();
    // A list opened on an idle board starts its first part.
    void BeginPartsLocked();
    // The command at the head of the list has run.
    void RanLocked(int op);
    // The list ended (run or aborted): its last part ends with it if it did anything.
    void EndPartsLocked();
    bool StopInputsFireLocked();
    // What the inputs did until now counts for no later wait: a list begins on an idle board, or
    // a wait took what it waited for.
    void ForgetInputsLocked();
    // The board's own time now: where it stands at rate 0; in real time, while a list runs, the
    // wall clock's time on the board's clock. The time of an input change now (never before the
    // last one).
    double ClockTimeLocked() const;
    double InputTimeLocked() const;
    // Changes stamped before time count for no wait from then on, but for the level they left.
    void ForgetInputsBeforeLocked(double time);
    // The view of a wait reached at time: its changes from then on taken into m_wSince*.
    void TakeInputsFromLocked(double time);
    bool MarkRequestLocked(unsigned short seenHigh, unsigned short seenLow) const;
    double AllowedSimTimeLocked() const;
    bool IsRealTimeLocked() const { return m_dTimeRate > 0.0; }
    // beforeWait: stops at a wait, leaving the inputs to the step that reaches it.
    int StepLocked(int maxCmds, bool beforeWait = false);
    // The list is full: the board runs a step and the host pumps. 0, or the code that ended it.
    int RunForRoom(const std::atomic<int>& stop, const Pump& pump);
    void CorrectLocked(double& x, double& y) const;

    mutable std::mutex m_mx;
    std::map<int, int> m_supportFun;
    const int m_nIndex;
    int m_nSerial;
    SimSettings m_settings;
    double m_dTimeRate;
    int m_nChunk = 64;
    int m_nCapacity = 65536;
    bool m_bAttached = true;

    // list and its run
    std::deque<SimCmd> m_list;
    // Parameter blocks of the list from m_nParamBase on; those the list has passed are dropped.
    std::deque<SimParam> m_params;
    int m_nParamBase = 0;
    bool m_bRunning = false;
    int m_nError = 0;
    double m_dSimTime = 0.0;
    double m_dListStart = 0.0;
    double m_dLastRunTime = 0.0;
    Clock::time_point m_runWallStart;
    double m_dRunSimStart = 0.0;
    bool m_bLightList = false;

    // parts of the list (GetPartTime, GetProgress); sequence numbers count commands written
    long long m_nSeqWritten = 0;
    long long m_nSeqRun = 0;             // commands run or dropped
    long long m_nSeqPartStart = 0;       // m_nSeqRun when the running part began
    std::deque<long long> m_partEnds;    // written commands that end a part, not yet run
    double m_dPartStart = 0.0;
    double m_dPartTime = 0.0;
    bool m_bPartWork = false;            // the running part ran more than null commands
    bool m_bPartEnded = false;           // a part of this list has ended
    bool m_bListRan = false;             // the last list ran to its end
    double m_dWaitProgress = -1.0;       // share of the immediate move running, -1 none

    // head and laser
    double m_dX = 0.0;
    double m_dY = 0.0;
    bool m_bLaserOn = false;
    double m_dDirX = 0.0;                // unit direction of the last mark, 0 before one
    double m_dDirY = 0.0;
    double m_dLeadRoom = 0.0;            // time a negative laser-on delay may reach back (µs)
    SimParam m_cur;
    bool m_bWaiting = false;
    double m_dWaitStart = 0.0;
    double m_dWaitFrom = 0.0;            // what the inputs do from then on counts for the wait
    // What the inputs did (the rule above): changes in the log, in time order, then what a wait
    // has taken of them, from m_dSinceTime on.
    struct InputChange
    {
        double time;
        unsigned short word;
    };
    std::deque<InputChange> m_inputLog;
    double m_dInputStamp = 0.0;          // time of the last change
    double m_dSinceTime = 0.0;
    double m_dSinceLast = 0.0;           // time of the last change taken
    unsigned short m_wSinceLevel = 0;    // the level after the changes taken
    unsigned short m_wSinceHigh = 0;     // levels seen
    unsigned short m_wSinceLow = 0;
    unsigned short m_wSinceRose = 0;     // changes to high (to low)
    unsigned short m_wSinceFell = 0;
    SimLaserState m_laser;

    // galvo correction
    std::vector<unsigned short> m_corWords;
    std::vector<double> m_corOffsets;   // the words as signed bits
    int m_nCorFlag = 0;
    double m_dCorScaleX = 0.0;          // mm per command bit
    double m_dCorScaleY = 0.0;

    // ports
    unsigned short m_wInputs = 0;
    unsigned short m_wOutputs = 0;
    unsigned short m_wLatched = 0;
    unsigned short m_wSeenHigh = 0;     // levels seen since the last stop-mask check
    unsigned short m_wSeenLow = 0xffff;
    unsigned short m_wStopHigh = 0;
    unsigned short m_wStopLow = 0;
    unsigned short m_wStopSignal = 0;
    int m_nMarkReqBit = -1;
    int m_nMarkReqLow = 0;
    int m_nTriggerBit = 0;

    // axes, counters, encoder
    SimAxis m_axis[2];
    int m_nMarkCount = 0;
    int m_nFlyWaitCount = 0;
    long long m_nLaserWritten = 0;
    long long m_nLaserRun = 0;
    long long m_nEncoder = 0;
    long long m_nEncoderBase = 0;
    double m_dEncoderSpeed = 0.0;
    double m_dNextTrigger = 0.0;        // simulated time of the next part at the trigger interval

    std::vector<Fault> m_faults;
    std::vector<std::string> m_calls;
    std::deque<SimTraceRec> m_trace;
    size_t m_nTraceMax = 1000000;     // oldest records go first
};
