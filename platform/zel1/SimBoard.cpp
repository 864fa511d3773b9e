#include "platform/zel1/SimBoard.h"

#include "platform/gometa/Angle.h"
#include "platform/zel1/UsbMonitor.h"
#include "platform/zel1/ZelDefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

// Commands that fire the laser.
bool IsLaserOp(int op)
{
    return op == SIMOP_MARK || op == SIMOP_POINT || op == SIMOP_PIXELLINE;
}

bool IsWaitOp(int op)
{
    return op == SIMOP_WAITINPUT || op == SIMOP_FLYWAIT;
}

// Commands that take the board's time whatever the laser does (a wait aside).
bool TakesTime(int op)
{
    return IsLaserOp(op) || op == SIMOP_JUMP || op == SIMOP_DELAY || op == SIMOP_AXIS || op == SIMOP_ENCWAIT;
}

std::mutex g_hookMx;
std::function<void(int, int)> g_plugHook;

void CallPlugHook(int index, int arrived)
{
    std::function<void(int, int)> hook;
    {
        std::lock_guard<std::mutex> lk(g_hookMx);
        hook = g_plugHook;
    }
    if (hook)
        hook(index, arrived);
    else
        gf_UsbMonitorNotify(arrived != 0, index);
}

void CallPump(const CSimBoard::Pump& pump)
{
    if (pump)
        pump();
}

} // namespace

CSimBoard::CSimBoard(int index, int serial, const SimSettings& settings)
    : m_nIndex(index), m_nSerial(serial), m_settings(settings), m_dTimeRate(settings.dTimeRate)
{
    for (SimAxis& a : m_axis)
        a.dSpeed = settings.dAxisSpeed > 0.0 ? settings.dAxisSpeed : 20.0;
    m_dEncoderSpeed = settings.dEncoderSpeed;
}

int CSimBoard::GetSerial() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nSerial;
}

int CSimBoard::GetLaserType() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_settings.nLaserType;
}

bool CSimBoard::IsAttached() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_bAttached;
}

// ---------------------------------------------------------------- list side

int CSimBoard::BeginList()
{
    std::lock_guard<std::mutex> lk(m_mx);
    if (!m_bAttached)
        return ZEL_ERR_INVALID_HAN;
    if (!m_bRunning && m_list.empty()) {
        ClearParamsLocked();
        m_nError = 0;
        m_dListStart = m_dSimTime;
        m_dLastRunTime = 0.0;   // a job that marks nothing took no time
        m_bLightList = false;
        BeginPartsLocked();
    }
    return ZEL_OK;
}

int CSimBoard::Append(std::span<const SimCmd> cmds, const std::atomic<int>& stop, const Pump& pump)
{
    size_t i = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(m_mx);
            if (!m_bAttached)
                return ZEL_ERR_INVALID_HAN;
            if (m_list.empty() && !m_bRunning) {
                // What came while the board had nothing to run is for no wait of the new list.
                ForgetInputsLocked();
                m_nError = 0;
                if (m_params.empty()) {
                    m_dListStart = m_dSimTime;
                    BeginPartsLocked();
                }
            }
            while (i < cmds.size() && int(m_list.size()) < m_nCapacity) {
                const SimCmd& c = cmds[i++];
                if (c.op == SIMOP_MARKCOUNT || c.op == SIMOP_FLYWAIT)
                    m_partEnds.push_back(m_nSeqWritten);
                if (IsLaserOp(c.op))
                    ++m_nLaserWritten;
                ++m_nSeqWritten;
                m_list.push_back(c);
            }
            if (i == cmds.size())
                return ZEL_OK;
        }
        if (const int r = RunForRoom(stop, pump))
            return r;
    }
}

int CSimBoard::RunForRoom(const std::atomic<int>& stop, const Pump& pump)
{
    int step = STEP_BUSY;
    {
        std::lock_guard<std::mutex> lk(m_mx);
        step = StepLocked(m_nChunk);
    }
    if (step > 0)
        return step;
    CallPump(pump);
    if (stop.load()) {
        Abort(ZEL_ERR_USERSTOPMARK);
        return ZEL_ERR_USERSTOPMARK;
    }
    if (GetTimeRate() > 0.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ZEL_OK;
}

int CSimBoard::AppendParam(const SimParam& p, const std::atomic<int>& stop, const Pump& pump)
{
    SimCmd c;
    c.op = SIMOP_PARAM;
    // The block goes in only when its command fits too: a list that ran dry in between would
    // let the block go, and the command would name a block the board no longer holds.
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(m_mx);
            if (!m_bAttached)
                return ZEL_ERR_INVALID_HAN;
            if (int(m_list.size()) < m_nCapacity) {
                if (m_list.empty() && !m_bRunning)
                    ClearParamsLocked();
                c.n = m_nParamBase + int(m_params.size());
                m_params.push_back(p);
                break;
            }
        }
        if (const int r = RunForRoom(stop, pump))
            return r;
    }
    return Append(std::span<const SimCmd>(&c, 1), stop, pump);
}

double CSimBoard::AllowedSimTimeLocked() const
{
    const double wall = std::chrono::duration<double>(Clock::now() - m_runWallStart).count();
    return m_dRunSimStart + wall * m_dTimeRate * 1e6;
}

int CSimBoard::Step(int maxCmds)
{
    std::lock_guard<std::mutex> lk(m_mx);
    return StepLocked(maxCmds);
}

int CSimBoard::StepChunk()
{
    std::lock_guard<std::mutex> lk(m_mx);
    return StepLocked(m_nChunk);
}

int CSimBoard::StepLocked(int maxCmds, bool beforeWait)
{
    if (!m_bAttached)
        return ZEL_ERR_INVALID_HAN;
    if (m_nError)
        return m_nError;
    if (m_list.empty() && !m_bRunning)
        return STEP_IDLE;
    if (!m_bRunning) {
        m_bRunning = true;
        m_runWallStart = Clock::now();
        m_dRunSimStart = m_dSimTime;
    }
    const bool realTime = IsRealTimeLocked();
    const double allowed = realTime ? AllowedSimTimeLocked() : 0.0;
    int done = 0;
    while (done < maxCmds && !m_list.empty()) {
        // Levels seen since the last look, so a short pulse between two steps counts.
        const unsigned short seenHigh = static_cast<unsigned short>(m_wInputs | m_wSeenHigh);
        const unsigned short seenLow = static_cast<unsigned short>(~m_wInputs | m_wSeenLow);
        if (StopInputsFireLocked())
            return FailLocked(ZEL_ERR_STOPSIGNAL);
        if (m_bLightList && MarkRequestLocked(seenHigh, seenLow))
            return FailLocked(ZEL_ERR_REDLIGHT_MARK);
        if (realTime && m_dSimTime > allowed)
            return STEP_BUSY;
        if (beforeWait && IsWaitOp(m_list.front().op))
            return STEP_BUSY;
        const int r = ExecLocked(m_list.front());
        if (r == 1) {
            if (realTime)
                m_dSimTime = std::max(m_dSimTime, allowed);
            return STEP_BUSY;
        }
        if (r > 1)
            return FailLocked(r);
        const int op = m_list.front().op;
        m_list.pop_front();
        RanLocked(op);
        ++done;
    }
    if (!m_list.empty())
        return STEP_BUSY;
    // The list has run; in real time it ends only when the clock has caught up.
    if (realTime && m_dSimTime > allowed)
        return STEP_BUSY;
    FinishLocked();
    return STEP_IDLE;
}

void CSimBoard::FinishLocked()
{
    if (m_bLaserOn)
        LaserOffLocked();
    TraceLocked(SIMTR_LISTEND, m_dX, m_dY);
    m_bRunning = false;
    m_dLastRunTime = m_dSimTime - m_dListStart;
    EndPartsLocked();
    m_bListRan = true;
    ClearParamsLocked();
}

void CSimBoard::BeginPartsLocked()
{
    m_nSeqPartStart = m_nSeqRun;
    m_dPartStart = m_dSimTime;
    m_dPartTime = 0.0;
    m_bPartWork = false;
    m_bPartEnded = false;
    m_bListRan = false;
}

void CSimBoard::ForgetInputsLocked()
{
    m_inputLog.clear();
    m_dSinceTime = m_dSinceLast = m_dSimTime;
    m_wSinceLevel = m_wSinceHigh = m_wInputs;
    m_wSinceLow = static_cast<unsigned short>(~m_wInputs);
    m_wSinceRose = m_wSinceFell = 0;
}

double CSimBoard::ClockTimeLocked() const
{
    return IsRealTimeLocked() && m_bRunning ? AllowedSimTimeLocked() : m_dSimTime;
}

double CSimBoard::InputTimeLocked() const
{
    return std::max(ClockTimeLocked(), m_dInputStamp);
}

void CSimBoard::ForgetInputsBeforeLocked(double time)
{
    // In real time a change may come stamped before where the board stands already.
    while (!m_inputLog.empty() && m_inputLog.front().time < time) {
        m_wSinceLevel = m_inputLog.front().word;
        m_inputLog.pop_front();
    }
    // What a wait took is kept whole when part of it came later still.
    if (time > m_dSinceLast) {
        m_wSinceHigh = m_wSinceLevel;
        m_wSinceLow = static_cast<unsigned short>(~m_wSinceLevel);
        m_wSinceRose = m_wSinceFell = 0;
        m_dSinceLast = time;
    }
    m_dSinceTime = std::max(m_dSinceTime, time);
}

void CSimBoard::TakeInputsFromLocked(double time)
{
    ForgetInputsBeforeLocked(time);
    for (const InputChange& c : m_inputLog) {
        m_wSinceRose |= static_cast<unsigned short>(c.word & ~m_wSinceLevel);
        m_wSinceFell |= static_cast<unsigned short>(~c.word & m_wSinceLevel);
        m_wSinceHigh |= c.word;
        m_wSinceLow |= static_cast<unsigned short>(~c.word);
        m_wSinceLevel = c.word;
        m_dSinceLast = c.time;
    }
    m_inputLog.clear();
}

void CSimBoard::RanLocked(int op)
{
    ForgetInputsBeforeLocked(m_dSimTime);
    const long long seq = m_nSeqRun++;
    if (IsLaserOp(op))
        ++m_nLaserRun;
    if (!m_partEnds.empty() && m_partEnds.front() == seq) {
        m_partEnds.pop_front();
        m_dPartTime = m_dSimTime - m_dPartStart;
        m_dPartStart = m_dSimTime;
        m_nSeqPartStart = m_nSeqRun;
        m_bPartWork = false;
        m_bPartEnded = true;
    } else if (op != SIMOP_NULL) {
        m_bPartWork = true;
    }
}

void CSimBoard::EndPartsLocked()
{
    // Null commands after the last count mark are no part of their own.
    if (m_bPartWork || !m_bPartEnded)
        m_dPartTime = m_dSimTime - m_dPartStart;
    m_bPartWork = false;
    m_bPartEnded = true;
}

int CSimBoard::RunToIdle(const std::atomic<int>& stop, const Pump& pump)
{
    for (;;) {
        if (stop.load()) {
            Abort(ZEL_ERR_USERSTOPMARK);
            return ZEL_ERR_USERSTOPMARK;
        }
        int chunk;
        {
            std::lock_guard<std::mutex> lk(m_mx);
            chunk = m_nChunk;
        }
        const int r = Step(chunk);
        // At least one pump per chunk, also for a list that ran in one.
        CallPump(pump);
        if (r == STEP_IDLE)
            return ZEL_OK;
        if (r > 0)
            return r;
        if (GetTimeRate() > 0.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CSimBoard::TimedWait(double us, const std::atomic<int>& stop, const Pump& pump,
                         const std::function<void(double)>& progress)
{
    // Steps of 10 ms of simulated time, at most 1000 of them.
    const int steps = std::clamp(int(std::ceil(us / 10000.0)), 1, 1000);
    const double dt = us / steps;
    const Clock::time_point wallStart = Clock::now();
    // The share done is told only for a move whose way is known.
    struct ShareDone
    {
        CSimBoard& board;
        bool told;
        ~ShareDone()
        {
            std::lock_guard<std::mutex> lk(board.m_mx);
            board.m_dWaitProgress = -1.0;
        }
    } share{*this, bool(progress)};
    for (int k = 1; k <= steps; ++k) {
        if (stop.load())
            return ZEL_ERR_USERSTOPMARK;
        double rate;
        {
            std::lock_guard<std::mutex> lk(m_mx);
            if (!m_bAttached)
                return ZEL_ERR_INVALID_HAN;
            m_dSimTime += dt;
            rate = m_dTimeRate;
            if (share.told)
                m_dWaitProgress = double(k) / steps;
        }
        if (progress)
            progress(double(k) / steps);
        CallPump(pump);
        if (rate > 0.0) {
            const auto due = wallStart + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(k * dt / 1e6 / rate));
            while (Clock::now() < due && !stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                CallPump(pump);
            }
        }
    }
    return stop.load() ? ZEL_ERR_USERSTOPMARK : ZEL_OK;
}

void CSimBoard::Abort(int code)
{
    std::lock_guard<std::mutex> lk(m_mx);
    AbortLocked(code);
}

void CSimBoard::AbortLocked(int code)
{
    if (m_bLaserOn)
        LaserOffLocked();
    if (m_bRunning || !m_list.empty())
        TraceLocked(SIMTR_STOP, m_dX, m_dY, 0, unsigned(code));
    m_list.clear();
    m_nSeqRun = m_nSeqWritten;
    m_nLaserWritten = m_nLaserRun;
    m_partEnds.clear();
    m_bListRan = false;
    ClearParamsLocked();
    m_bWaiting = false;
    if (m_bRunning) {
        m_bRunning = false;
        m_dLastRunTime = m_dSimTime - m_dListStart;
        EndPartsLocked();
    }
}

int CSimBoard::FailLocked(int code)
{
    AbortLocked(code);
    m_nError = code;
    return code;
}

void CSimBoard::ResetBoard()
{
    std::lock_guard<std::mutex> lk(m_mx);
    AbortLocked(0);
    m_nError = 0;
    for (SimAxis& a : m_axis)
        a.dPos = 0.0;
}

bool CSimBoard::IsRunning() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_bRunning || !m_list.empty();
}

int CSimBoard::GetPendingCount() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return int(m_list.size());
}

double CSimBoard::GetLastRunTime() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_bRunning ? m_dSimTime - m_dListStart : m_dLastRunTime;
}

double CSimBoard::GetPartTime() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_bRunning && !m_bPartEnded ? m_dSimTime - m_dPartStart : m_dPartTime;
}

double CSimBoard::GetProgress() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    if (m_dWaitProgress >= 0.0)
        return m_dWaitProgress;
    // A red-light list runs until it is stopped: it has no share done.
    if (m_bLightList)
        return -1.0;
    if (!m_bRunning && m_list.empty())
        return m_bListRan ? 1.0 : -1.0;
    const long long end = m_partEnds.empty() ? m_nSeqWritten : m_partEnds.front() + 1;
    if (end <= m_nSeqPartStart)
        return -1.0;
    return double(m_nSeqRun - m_nSeqPartStart) / double(end - m_nSeqPartStart);
}

double CSimBoard::GetSimTime() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_dSimTime;
}

bool CSimBoard::IsStanding()
{
    std::lock_guard<std::mutex> lk(m_mx);
    // A command the clock has passed since the last step is no longer ahead of the wait: judged
    // from the list alone, a jump the board has long made would keep it from standing there while
    // an input changed now already counts for the wait.
    if (IsRealTimeLocked() && m_bRunning)
        StepLocked(INT_MAX, true);
    const double now = ClockTimeLocked();
    if (now < m_dSimTime)
        return false;
    if (m_bWaiting)
        return now >= m_dWaitFrom;
    // Commands that take no time pass at once: at a wait after them the board stands.
    for (const SimCmd& c : m_list) {
        if (IsWaitOp(c.op))
            return !m_bLaserOn || now >= m_dSimTime + m_cur.dLaserOffTC + m_cur.dEndTC;
        if (TakesTime(c.op) || (c.op == SIMOP_PARAM && m_bLaserOn))
            return false;
    }
    return true;
}

void CSimBoard::SetLightList(int on)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_bLightList = on != 0;
}

// ---------------------------------------------------------------- execution

void CSimBoard::TraceLocked(int kind, double x, double y, double v, unsigned a, unsigned b)
{
    SimTraceRec r;
    r.m_nKind = kind;
    r.m_dTime = m_dSimTime;
    r.m_dX = x;
    r.m_dY = y;
    r.m_dValue = v;
    r.m_nA = a;
    r.m_nB = b;
    if (m_trace.size() >= m_nTraceMax)
        m_trace.pop_front();
    m_trace.push_back(r);
    // A laser-on lead never reaches back before a record.
    m_dLeadRoom = 0.0;
}

void CSimBoard::LaserOnLocked()
{
    const double tc = m_cur.dLaserOnTC;
    if (tc >= 0.0) {
        m_dSimTime += tc;
        TraceLocked(SIMTR_LASERON, m_dX, m_dY);
    } else {
        const double on = m_dSimTime - std::min(-tc, m_dLeadRoom);
        TraceLocked(SIMTR_LASERON, m_dX, m_dY);
        m_trace.back().m_dTime = on;
        m_dSimTime = on - tc;
    }
    m_bLaserOn = true;
    m_dDirX = m_dDirY = 0.0;
}

void CSimBoard::LaserOffLocked()
{
    m_dSimTime += m_cur.dLaserOffTC;
    TraceLocked(SIMTR_LASEROFF, m_dX, m_dY);
    m_bLaserOn = false;
    m_dSimTime += m_cur.dEndTC;
}

bool CSimBoard::IsCornerLocked(double dx, double dy) const
{
    if (m_dDirX == 0.0 && m_dDirY == 0.0)
        return false;
    const double cosTurn = std::clamp(m_dDirX * dx + m_dDirY * dy, -1.0, 1.0);
    const double turn = std::acos(cosTurn) * GM_RAD_TO_DEG;
    return turn > m_cur.dBreakAngle;
}

bool CSimBoard::StopInputsFireLocked()
{
    const unsigned short high = m_wInputs | m_wSeenHigh;
    const unsigned short low = static_cast<unsigned short>(~m_wInputs) | m_wSeenLow;
    m_wSeenHigh = m_wInputs;
    m_wSeenLow = static_cast<unsigned short>(~m_wInputs);
    if ((high & m_wStopHigh) || (low & m_wStopLow)) {
        m_wStopSignal = m_wInputs;
        if (!(m_wStopSignal & m_wStopHigh) && !(~m_wStopSignal & m_wStopLow))
            m_wStopSignal = static_cast<unsigned short>(m_wInputs | (high & m_wStopHigh));
        return true;
    }
    return false;
}

bool CSimBoard::MarkRequestLocked(unsigned short seenHigh, unsigned short seenLow) const
{
    if (m_nMarkReqBit < 0 || m_nMarkReqBit > 15)
        return false;
    const unsigned short bit = static_cast<unsigned short>(1u << m_nMarkReqBit);
    return ((m_nMarkReqLow ? seenLow : seenHigh) & bit) != 0;
}

int CSimBoard::ExecLocked(const SimCmd& c)
{
    switch (c.op) {
    case SIMOP_JUMP: {
        if (m_bLaserOn)
            LaserOffLocked();
        double x = c.x, y = c.y;
        CorrectLocked(x, y);
        const double d = std::hypot(x - m_dX, y - m_dY);
        double delay = m_cur.dJumpPosTC;
        if (m_cur.dMaxJumpLen > 0.0)
            delay += m_cur.dJumpDistTC * std::min(d, m_cur.dMaxJumpLen) / m_cur.dMaxJumpLen;
        TraceLocked(SIMTR_JUMP, x, y, delay);
        m_dSimTime += d / m_cur.dJumpSpeed * 1e6 + delay;
        m_dX = x;
        m_dY = y;
        // The head stands at the target during the jump delay: a laser-on lead may use it.
        m_dLeadRoom = delay;
        return 0;
    }
    case SIMOP_MARK: {
        double x = c.x, y = c.y;
        CorrectLocked(x, y);
        const double d = std::hypot(x - m_dX, y - m_dY);
        if (!m_bLaserOn)
            LaserOnLocked();
        else if (d > 0.0 && IsCornerLocked((x - m_dX) / d, (y - m_dY) / d))
            m_dSimTime += m_cur.dPolygonTC;
        // A mark of no length keeps the direction the path had.
        if (d > 0.0) {
            m_dDirX = (x - m_dX) / d;
            m_dDirY = (y - m_dY) / d;
        }
        TraceLocked(SIMTR_MARK, x, y);
        m_dSimTime += d / m_cur.dMarkSpeed * 1e6;
        m_dX = x;
        m_dY = y;
        return 0;
    }
    case SIMOP_JUMPSPEED:
        if (c.v != m_cur.dJumpSpeed)
            TraceLocked(SIMTR_JUMPSPEED, m_dX, m_dY, c.v);
        m_cur.dJumpSpeed = c.v;
        return 0;
    case SIMOP_MARKSPEED:
        if (c.v != m_cur.dMarkSpeed)
            TraceLocked(SIMTR_MARKSPEED, m_dX, m_dY, c.v);
        m_cur.dMarkSpeed = c.v;
        return 0;
    case SIMOP_FREQ:
        if (c.v != m_cur.dFreq)
            TraceLocked(SIMTR_FREQ, m_dX, m_dY, c.v);
        m_cur.dFreq = c.v;
        return 0;
    case SIMOP_LASERONTC: m_cur.dLaserOnTC = c.v; return 0;
    case SIMOP_LASEROFFTC: m_cur.dLaserOffTC = c.v; return 0;
    case SIMOP_POLYTC: m_cur.dPolygonTC = c.v; return 0;
    case SIMOP_ENDTC: m_cur.dEndTC = c.v; return 0;
    case SIMOP_JUMPTC: m_cur.dJumpPosTC = c.x; m_cur.dJumpDistTC = c.y; return 0;
    case SIMOP_PARAM: {
        const int index = c.n - m_nParamBase;
        if (index < 0 || index >= int(m_params.size()))
            return ZEL_ERR_INVALID_CMD;
        // The list runs in order: no command still to run names a block before this one.
        m_params.erase(m_params.begin(), m_params.begin() + index);
        m_nParamBase = c.n;
        // The curve of the last pen ends with that pen's own laser-off and end delays.
        if (m_bLaserOn)
            LaserOffLocked();
        const SimParam& p = m_params.front();
        if (p.dJumpSpeed != m_cur.dJumpSpeed)
            TraceLocked(SIMTR_JUMPSPEED, m_dX, m_dY, p.dJumpSpeed);
        if (p.dMarkSpeed != m_cur.dMarkSpeed)
            TraceLocked(SIMTR_MARKSPEED, m_dX, m_dY, p.dMarkSpeed);
        if (p.dFreq != m_cur.dFreq)
            TraceLocked(SIMTR_FREQ, m_dX, m_dY, p.dFreq);
        if (p.dPower != m_cur.dPower)
            TraceLocked(SIMTR_POWER, m_dX, m_dY, p.dPower);
        m_cur = p;
        return 0;
    }
    case SIMOP_DELAY:
        if (m_bLaserOn)
            LaserOffLocked();
        TraceLocked(SIMTR_DELAY, m_dX, m_dY, c.v);
        m_dSimTime += c.v;
        return 0;
    case SIMOP_OUTPUT:
        m_wOutputs = static_cast<unsigned short>(c.a);
        TraceLocked(SIMTR_OUTPUT, m_dX, m_dY, 0, m_wOutputs);
        return 0;
    case SIMOP_OUTBIT:
        if (c.a < 16) {
            const unsigned short bit = static_cast<unsigned short>(1u << c.a);
            m_wOutputs = static_cast<unsigned short>(c.b ? (m_wOutputs | bit) : (m_wOutputs & ~bit));
        }
        TraceLocked(SIMTR_OUTPUT, m_dX, m_dY, 0, m_wOutputs);
        return 0;
    case SIMOP_WAITINPUT:
    case SIMOP_FLYWAIT: {
        if (!m_bWaiting) {
            // At rate 0 the host looks where the board stands, before the laser goes off; in
            // real time the board is at the wait once the laser-off and end delays have passed.
            const double stands = m_dSimTime;
            if (m_bLaserOn)
                LaserOffLocked();
            m_bWaiting = true;
            m_dWaitStart = m_dSimTime;
            m_dWaitFrom = IsRealTimeLocked() ? m_dSimTime : stands;
        }
        // Whatever the inputs do until the clock is there comes before the wait.
        if (IsRealTimeLocked() && m_dWaitFrom > AllowedSimTimeLocked())
            return 1;
        TakeInputsFromLocked(m_dWaitFrom);
        unsigned short mustHigh, mustLow;
        if (c.op == SIMOP_WAITINPUT) {
            mustHigh = static_cast<unsigned short>(c.a);
            mustLow = static_cast<unsigned short>(c.b);
        } else {
            const unsigned short bit = static_cast<unsigned short>(1u << (m_nTriggerBit & 15));
            mustHigh = c.a ? bit : 0;
            mustLow = c.a ? 0 : bit;
        }
        const bool edge = c.op == SIMOP_FLYWAIT && c.b;
        const unsigned short seenHigh = edge ? m_wSinceRose : m_wSinceHigh;
        const unsigned short seenLow = edge ? m_wSinceFell : m_wSinceLow;
        if ((seenHigh & mustHigh) != mustHigh || (seenLow & mustLow) != mustLow) {
            // A line with parts at a fixed interval: the next part's trigger comes then.
            if (c.op != SIMOP_FLYWAIT || m_settings.nTriggerInterval <= 0)
                return 1;
            m_dNextTrigger = std::max(m_dNextTrigger, m_dSimTime);
            m_dSimTime = m_dNextTrigger;
            m_dNextTrigger += m_settings.nTriggerInterval * 1000.0;
        }
        m_bWaiting = false;
        ForgetInputsLocked();
        if (c.op == SIMOP_WAITINPUT) {
            TraceLocked(SIMTR_INPUTWAIT, m_dX, m_dY, m_dSimTime - m_dWaitStart, mustHigh, mustLow);
            m_trace.back().m_dTime = m_dWaitStart;
        } else {
            ++m_nFlyWaitCount;
            m_nEncoderBase = m_nEncoder;
            TraceLocked(SIMTR_FLYWAIT, m_dX, m_dY, m_dSimTime - m_dWaitStart, c.a, c.b);
            m_trace.back().m_dTime = m_dWaitStart;
        }
        return 0;
    }
    case SIMOP_ENCRESET:
        m_nEncoderBase = m_nEncoder;
        TraceLocked(SIMTR_ENCODERRESET, m_dX, m_dY);
        return 0;
    case SIMOP_ENCWAIT: {
        if (m_bLaserOn)
            LaserOffLocked();
        const long long moved = m_nEncoder - m_nEncoderBase;
        if (moved < (long long)c.a) {
            if (m_dEncoderSpeed <= 0.0)
                return 1;
            const long long need = (long long)c.a - moved;
            const double start = m_dSimTime;
            m_dSimTime += double(need) / m_dEncoderSpeed * 1e6;
            m_nEncoder += need;
            TraceLocked(SIMTR_ENCODERWAIT, m_dX, m_dY, m_dSimTime - start, c.a);
            m_trace.back().m_dTime = start;
            return 0;
        }
        TraceLocked(SIMTR_ENCODERWAIT, m_dX, m_dY, 0, c.a);
        return 0;
    }
    case SIMOP_MARKCOUNT:
        m_nMarkCount += c.n;
        TraceLocked(SIMTR_MARKCOUNT, m_dX, m_dY, 0, unsigned(m_nMarkCount));
        return 0;
    case SIMOP_AXIS: {
        if (m_bLaserOn)
            LaserOffLocked();
        const int ax = int(c.a);
        if (ax < 0 || ax > 1)
            return ZEL_ERR_INVALID_PARAM;
        SimAxis& a = m_axis[ax];
        const double target = c.n ? a.dPos + c.v : c.v;
        if (a.bRangeCheck && (target < a.dMin || target > a.dMax))
            return ZEL_ERR_OUTRANGE;
        TraceLocked(SIMTR_AXISMOVE, m_dX, m_dY, target, unsigned(ax));
        m_dSimTime += std::fabs(target - a.dPos) * c.x;
        a.dPos = target;
        return 0;
    }
    case SIMOP_FLY:
        TraceLocked(SIMTR_FLYENABLE, m_dX, m_dY, 0, c.a);
        return 0;
    case SIMOP_POINT:
        if (m_bLaserOn)
            LaserOffLocked();
        TraceLocked(SIMTR_POINT, m_dX, m_dY, c.v);
        m_dSimTime += c.v;
        return 0;
    case SIMOP_PIXELLINE: {
        if (!c.line)
            return ZEL_ERR_INVALID_PARAM;
        const SimPixelLine& l = *c.line;
        if (m_bLaserOn)
            LaserOffLocked();
        const double n = double(l.levels.size());
        const double sx = m_dX + l.dirX * l.runIn, sy = m_dY + l.dirY * l.runIn;
        const double travel = l.runIn + n * l.pitch + l.runOut;
        TraceLocked(SIMTR_PIXELLINE, sx, sy, l.pitch);
        m_trace.back().m_pLine = c.line;
        m_dSimTime += travel / m_cur.dMarkSpeed * 1e6;
        if (l.dotUs > 0.0)
            for (unsigned char level : l.levels)
                if (level)
                    m_dSimTime += l.dotUs;
        m_dX += l.dirX * travel;
        m_dY += l.dirY * travel;
        m_dDirX = l.dirX;
        m_dDirY = l.dirY;
        return 0;
    }
    case SIMOP_NULL:
        return 0;
    default:
        return ZEL_ERR_INVALID_CMD;
    }
}

// ---------------------------------------------------------------- configuration

void CSimBoard::SetStopMasks(unsigned short high, unsigned short low)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_wStopHigh = high;
    m_wStopLow = low;
    // Only what happens from now on counts.
    m_wSeenHigh = m_wInputs;
    m_wSeenLow = static_cast<unsigned short>(~m_wInputs);
}

void CSimBoard::SetMarkRequestInput(int bit, int low)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nMarkReqBit = bit;
    m_nMarkReqLow = low;
}

void CSimBoard::SetTriggerInput(int bit)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nTriggerBit = (bit >= 0 && bit < 16) ? bit : 0;
}

void CSimBoard::RescaleHead(double factor)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_dX *= factor;
    m_dY *= factor;
}

void CSimBoard::SetAxisRange(int axis, double lo, double hi, int check)
{
    if (axis < 0 || axis > 1)
        return;
    std::lock_guard<std::mutex> lk(m_mx);
    m_axis[axis].dMin = std::min(lo, hi);
    m_axis[axis].dMax = std::max(lo, hi);
    m_axis[axis].bRangeCheck = check;
}

// ---------------------------------------------------------------- ports

unsigned short CSimBoard::GetInputs() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_wInputs;
}

unsigned short CSimBoard::GetOutputs() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_wOutputs;
}

void CSimBoard::WriteOutputs(unsigned short word)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_wOutputs = word;
    TraceLocked(SIMTR_OUTPUT, m_dX, m_dY, 0, word);
}

unsigned short CSimBoard::GetLatched() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_wLatched;
}

void CSimBoard::ClearLatched()
{
    std::lock_guard<std::mutex> lk(m_mx);
    // The latch records rising edges: an input held on through the clear is not latched again
    // until it is let go and rises once more.
    m_wLatched = 0;
}

unsigned short CSimBoard::GetStopSignal() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_wStopSignal;
}

int CSimBoard::CheckStopInputs()
{
    std::lock_guard<std::mutex> lk(m_mx);
    if (!StopInputsFireLocked())
        return 0;
    AbortLocked(ZEL_ERR_STOPSIGNAL);
    return ZEL_ERR_STOPSIGNAL;
}

void CSimBoard::SetInputsLocked(unsigned short word)
{
    const unsigned short rose = static_cast<unsigned short>(word & ~m_wInputs);
    const unsigned short fell = static_cast<unsigned short>(~word & m_wInputs);
    m_wLatched |= rose;
    m_wInputs = word;
    m_wSeenHigh |= word;
    m_wSeenLow |= static_cast<unsigned short>(~word);
    if (!rose && !fell)
        return;
    // An idle board's next list forgets what came before it.
    if (m_list.empty() && !m_bRunning)
        return;
    m_dInputStamp = InputTimeLocked();
    m_inputLog.push_back({m_dInputStamp, word});
    // A change the board has run past counts for no wait still to come but by its level.
    if (!m_bWaiting)
        ForgetInputsBeforeLocked(m_dSimTime);
    else if (m_inputLog.size() > 1024)
        TakeInputsFromLocked(m_dWaitFrom);
}

void CSimBoard::SetInputs(unsigned short word)
{
    std::lock_guard<std::mutex> lk(m_mx);
    SetInputsLocked(word);
}

void CSimBoard::SetInput(int bit, int level)
{
    if (bit < 0 || bit > 15)
        return;
    std::lock_guard<std::mutex> lk(m_mx);
    const unsigned short b = static_cast<unsigned short>(1u << bit);
    SetInputsLocked(static_cast<unsigned short>(level ? (m_wInputs | b) : (m_wInputs & ~b)));
}

void CSimBoard::PulseInput(int bit)
{
    if (bit < 0 || bit > 15)
        return;
    std::lock_guard<std::mutex> lk(m_mx);
    const unsigned short b = static_cast<unsigned short>(1u << bit);
    const unsigned short old = m_wInputs;
    SetInputsLocked(static_cast<unsigned short>(old | b));
    SetInputsLocked(static_cast<unsigned short>(old & ~b));
}

// ---------------------------------------------------------------- laser, axes, counters

SimLaserState CSimBoard::GetLaserState() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_laser;
}

void CSimBoard::UpdateLaserState(const std::function<void(SimLaserState&)>& f)
{
    std::lock_guard<std::mutex> lk(m_mx);
    f(m_laser);
}

// ---------------------------------------------------------------- galvo correction

bool CSimBoard::SetCorTable(const std::vector<unsigned short>& words, int flag, double mmPerBitX,
                            double mmPerBitY)
{
    if (words.size() != size_t(SIM_COR_WORDS) || !(mmPerBitX > 0.0) || !(mmPerBitY > 0.0))
        return false;
    std::vector<double> offsets(words.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const double size = words[i] & 0x7fff;
        offsets[i] = (words[i] & 0x8000) ? -size : size;
    }
    std::lock_guard<std::mutex> lk(m_mx);
    m_corWords = words;
    m_corOffsets = std::move(offsets);
    m_nCorFlag = flag;
    m_dCorScaleX = mmPerBitX;
    m_dCorScaleY = mmPerBitY;
    return true;
}

std::vector<unsigned short> CSimBoard::GetCorTable() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_corWords;
}

int CSimBoard::GetCorFlag() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nCorFlag;
}

void CSimBoard::CorrectLocked(double& x, double& y) const
{
    if (!m_nCorFlag || m_corOffsets.empty() || !std::isfinite(x) || !std::isfinite(y))
        return;
    constexpr int last = SIM_COR_NODES - 1;
    constexpr double centre = last / 2;
    const double u = std::clamp(x / m_dCorScaleX / SIM_COR_STEP + centre, 0.0, double(last));
    const double v = std::clamp(y / m_dCorScaleY / SIM_COR_STEP + centre, 0.0, double(last));
    const int c0 = std::min(int(u), last - 1);
    const int r0 = std::min(int(v), last - 1);
    const double fu = u - c0;
    const double fv = v - r0;
    const auto at = [this](int r, int c, int k) {
        return m_corOffsets[size_t((r * SIM_COR_NODES + c) * 2 + k)];
    };
    double off[2];
    for (int k = 0; k < 2; ++k) {
        const double lo = (1.0 - fu) * at(r0, c0, k) + fu * at(r0, c0 + 1, k);
        const double hi = (1.0 - fu) * at(r0 + 1, c0, k) + fu * at(r0 + 1, c0 + 1, k);
        off[k] = (1.0 - fv) * lo + fv * hi;
    }
    x += off[0] * m_dCorScaleX;
    y += off[1] * m_dCorScaleY;
}

// ---------------------------------------------------------------- axes

SimAxis CSimBoard::GetAxis(int axis) const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_axis[axis == 1 ? 1 : 0];
}

void CSimBoard::SetAxisPos(int axis, double pos, int homed)
{
    if (axis < 0 || axis > 1)
        return;
    std::lock_guard<std::mutex> lk(m_mx);
    m_axis[axis].dPos = pos;
    if (homed >= 0)
        m_axis[axis].bHomed = homed;
}

void CSimBoard::TraceAxisMove(int axis, double target)
{
    std::lock_guard<std::mutex> lk(m_mx);
    TraceLocked(SIMTR_AXISMOVE, m_dX, m_dY, target, unsigned(axis));
}

double CSimBoard::GetHomeTimeoutUs() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_settings.nHomeTimeout * 1000.0;
}

int CSimBoard::GetMarkCount() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nMarkCount;
}

void CSimBoard::ResetMarkCount()
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nMarkCount = 0;
}

long long CSimBoard::GetLaserCmdsWritten() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nLaserWritten;
}

int CSimBoard::GetHeldParamCount() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return int(m_params.size());
}

void CSimBoard::ClearParamsLocked()
{
    m_params.clear();
    m_nParamBase = 0;
}

long long CSimBoard::GetLaserCmdsRun() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nLaserRun;
}

int CSimBoard::GetFlyWaitCount() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nFlyWaitCount;
}

void CSimBoard::ResetFlyWaitCount()
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nFlyWaitCount = 0;
}

// ---------------------------------------------------------------- faults

int CSimBoard::CheckFault(const char* op)
{
    std::lock_guard<std::mutex> lk(m_mx);
    // Bounded, so a long program run does not grow it without end.
    if (m_calls.size() >= 100000)
        m_calls.erase(m_calls.begin(), m_calls.begin() + 50000);
    m_calls.emplace_back(op);
    for (size_t i = 0; i < m_faults.size(); ++i) {
        Fault& f = m_faults[i];
        if (f.op != op)
            continue;
        if (--f.left <= 0) {
            const int code = f.code;
            m_faults.erase(m_faults.begin() + long(i));
            return code;
        }
    }
    return 0;
}

std::vector<std::string> CSimBoard::GetCallLog() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_calls;
}

void CSimBoard::ClearCallLog()
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_calls.clear();
}

void CSimBoard::InjectFault(const std::string& op, int nth, int code)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_faults.push_back({op, nth < 1 ? 1 : nth, code});
}

void CSimBoard::ClearFaults()
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_faults.clear();
}

void CSimBoard::SetSupportFun(int n, int on)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_supportFun[n] = on ? 1 : 0;
}

int CSimBoard::SupportFun(int n, int builtIn) const
{
    std::lock_guard<std::mutex> lk(m_mx);
    const auto it = m_supportFun.find(n);
    return it == m_supportFun.end() ? builtIn : it->second;
}

// ---------------------------------------------------------------- control

void CSimBoard::SetTimeRate(double rate)
{
    std::lock_guard<std::mutex> lk(m_mx);
    // A running list goes on from where the clock stands at the old rate.
    if (m_bRunning) {
        m_dRunSimStart = IsRealTimeLocked() ? AllowedSimTimeLocked() : m_dSimTime;
        m_runWallStart = Clock::now();
    }
    m_dTimeRate = rate > 0.0 ? rate : 0.0;
}

double CSimBoard::GetTimeRate() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_dTimeRate;
}

void CSimBoard::SetChunk(int cmds)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nChunk = std::max(1, cmds);
}

void CSimBoard::SetListCapacity(int cmds)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nCapacity = std::max(16, cmds);
}

void CSimBoard::MoveEncoder(long long pulses)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_nEncoder += pulses;
}

long long CSimBoard::GetEncoder() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return m_nEncoder;
}

void CSimBoard::SetEncoderSpeed(double pulsesPerSecond)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_dEncoderSpeed = std::max(0.0, pulsesPerSecond);
}

void CSimBoard::SetHomeSwitch(int axis, int found)
{
    if (axis < 0 || axis > 1)
        return;
    std::lock_guard<std::mutex> lk(m_mx);
    m_axis[axis].bHomeSwitch = found;
}

void CSimBoard::SetLaserReady(int ready)
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_laser.bReady = ready;
}

void CSimBoard::Unplug()
{
    {
        std::lock_guard<std::mutex> lk(m_mx);
        if (!m_bAttached)
            return;
        AbortLocked(ZEL_ERR_INVALID_HAN);
        m_bAttached = false;
    }
    CallPlugHook(m_nIndex, 0);
}

void CSimBoard::Replug()
{
    {
        std::lock_guard<std::mutex> lk(m_mx);
        if (m_bAttached)
            return;
        m_bAttached = true;
        m_nError = 0;
    }
    CallPlugHook(m_nIndex, 1);
}

std::vector<SimTraceRec> CSimBoard::GetTrace() const
{
    std::lock_guard<std::mutex> lk(m_mx);
    return std::vector<SimTraceRec>(m_trace.begin(), m_trace.end());
}

void CSimBoard::ClearTrace()
{
    std::lock_guard<std::mutex> lk(m_mx);
    m_trace.clear();
}

void CSimBoard::SetPlugHook(const std::function<void(int, int)>& hook)
{
    std::lock_guard<std::mutex> lk(g_hookMx);
    g_plugHook = hook;
}
