#include "platform/zel1/ZelDev.h"
#include "platform/zel1/PartTexts.h"
#include "platform/gometa/UnitScale.h"

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "platform/fennix/model/EntExtAxis.h"
#include "platform/fennix/model/EntFlyMoveDist.h"
#include "platform/fennix/model/EntInput.h"
#include "platform/fennix/model/EntOutput.h"
#include "platform/fennix/model/EntTimer.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/MarkParam.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/zel1/SimBoard.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Chord tolerance of arcs and curves sent to the board, on the workpiece: the same chords in
// either unit of the document.
constexpr double FLATTEN_TOL_MM = 0.005;

SimCmd Cmd(int op, double v = 0.0)
{
    SimCmd c;
    c.op = op;
    c.v = v;
    return c;
}

SimCmd MoveCmd(int op, const Pt2d& p)
{
    SimCmd c;
    c.op = op;
    c.x = p.x;
    c.y = p.y;
    return c;
}

// Waits until the inputs of mustOn are high and those of mustOff low.
SimCmd InputWaitCmd(unsigned mustOn, unsigned mustOff)
{
    SimCmd c = Cmd(SIMOP_WAITINPUT);
    c.a = mustOn;
    c.b = mustOff;
    return c;
}

SimParam ToSimParam(const MarkParam& p)
{
    SimParam s;
    s.dMarkSpeed = p.m_dMarkSpeed > 0.0 ? p.m_dMarkSpeed : 1.0;
    s.dJumpSpeed = p.m_dJumpSpeed > 0.0 ? p.m_dJumpSpeed : 1.0;
    s.dFreq = p.m_nFrequency;
    s.dPower = p.m_dPower;
    // A negative laser-on delay is meant: the laser comes on before the motion starts.
    s.dLaserOnTC = p.m_nLaserOnTC;
    s.dLaserOffTC = std::max(0, p.m_nLaserOffTC);
    s.dPolygonTC = std::max(0, p.m_nPolygonTC);
    s.dEndTC = std::max(0, p.m_nEndTC);
    s.dJumpPosTC = std::max(0, p.m_nJumpPositionTC);
    s.dJumpDistTC = std::max(0, p.m_nJumpDistanceTC);
    s.dMaxJumpLen = p.m_dMaxJumpLength;
    if (std::isfinite(p.m_dBreakAngle))
        s.dBreakAngle = std::clamp(p.m_dBreakAngle, 0.0, 180.0);
    return s;
}

const CMarkPen* FindPen(int pen)
{
    CFennix* dm = gf_GetFennix();
    CPenBox* box = dm ? dm->GetPenBox() : nullptr;
    return box ? box->GetPen(pen) : nullptr;
}

// The block a pen marks with: a pen that uses the library default marks with the library set
// "Default" (its first set when none has that name), as the pen panel shows it.
const MarkParam& PenParam(const CMarkPen& pen)
{
    if (!pen.IsUseDefault())
        return pen.GetParam();
    const CMarkParamLib* lib = gf_GetParamLib();
    const MarkParam* def = lib ? lib->FindParam(QStringLiteral("Default")) : nullptr;
    if (!def && lib)
        def = lib->GetParam(0);
    return def ? *def : pen.GetParam();
}

// The chain as one polyline (nodes shared by sections counted once; a closed chain returns to
// its start). Point sections come back in points.
void Flatten(const CSectChain& chain, std::vector<Pt2d>& line, std::vector<Pt2d>& points)
{
    line.clear();
    std::vector<Pt2d> pts;
    const double tol = gf_MmToCfgUnit(FLATTEN_TOL_MM);
    for (CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        pts.clear();
        s->GetPolyline(tol, pts);
        if (s->GetType() == SECT_POINT) {
            if (!pts.empty())
                points.push_back(pts.front());
            continue;
        }
        for (const Pt2d& p : pts) {
            if (line.empty() || p.Distance(line.back()) > 1e-9)
                line.push_back(p);
        }
    }
    if (chain.IsClosed() && line.size() > 2 && line.front().Distance(line.back()) > 1e-9)
        line.push_back(line.front());
}

bool IsControlKind(int type)
{
    return type == ENT_TIMER || type == ENT_INPUT || type == ENT_OUTPUT || type == ENT_EXTAXIS
        || type == ENT_FLYMOVEDIST;
}

bool HasControlDescendant(const CEntity* ent)
{
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (IsControlKind(c->GetType() & 0xffff) || HasControlDescendant(c))
            return true;
    return false;
}

bool HasBitmapDescendant(const CEntity* ent)
{
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if ((c->GetType() & 0xffff) == ENT_BITMAP || HasBitmapDescendant(c))
            return true;
    return false;
}

// A dynamic bitmap, or a container holding one.
bool HasDynamicBitmap(const CEntity* ent)
{
    if ((ent->GetType() & 0xffff) == ENT_BITMAP)
        return static_cast<const CEntBitmap*>(ent)->IsDynamic();
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (HasDynamicBitmap(c))
            return true;
    return false;
}

} // namespace

CZelDev::CZelDev(std::shared_ptr<CSimBoard> board) : m_pSim(std::move(board))
{
    gf_InitZelCfg(m_cfg);
    SetPump([] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    });
    m_pumpCall = [this] { Pump(); };
    if (m_pSim) {
        m_nCardIndex = static_cast<unsigned char>(m_pSim->GetIndex());
        m_nCardSN = m_pSim->GetSerial();
    }
}

CZelDev::~CZelDev() = default;

void CZelDev::SetPump(const std::function<void()>& pump)
{
    m_pump = pump;
    m_pumpThread = std::this_thread::get_id();
}

void CZelDev::SetProgressHook(const std::function<void(int)>& hook)
{
    m_progressHook = hook;
    m_nProgressTold = -1;
}

void CZelDev::SetWaitHook(const std::function<void()>& hook)
{
    m_waitHook = hook;
}

void CZelDev::Pump()
{
    // Window messages belong to the thread that set the pump; the focus worker only waits.
    if (std::this_thread::get_id() != m_pumpThread)
        return;
    if (m_waitHook)
        m_waitHook();
    if (m_progressHook) {
        const int p = GetPartProgress();
        if (p >= 0 && p != m_nProgressTold) {
            m_nProgressTold = p;
            m_progressHook(p);
        }
    }
    if (m_pump)
        m_pump();
}

int CZelDev::Enter(const char* op)
{
    if (!m_pSim)
        return ZEL_ERR_INVALID_HAN;
    if (const int f = m_pSim->CheckFault(op))
        return f;
    if (!m_pSim->IsAttached())
        return ZEL_ERR_INVALID_HAN;
    return ZEL_OK;
}

int CZelDev::CheckMoves(std::span<const SimCmd> cmds) const
{
    // The galvos take 16-bit commands around the field's centre.
    const double maxX = 32768.0 * m_dScaleX * (1.0 + 1e-9);
    const double maxY = 32768.0 * m_dScaleY * (1.0 + 1e-9);
    for (const SimCmd& c : cmds) {
        if (c.op == SIMOP_AXIS && !(std::isfinite(c.v) && std::isfinite(c.x)))
            return ZEL_ERR_INVALID_PARAM;
        if (c.op != SIMOP_JUMP && c.op != SIMOP_MARK)
            continue;
        // Written so that NaN fails too.
        if (!(std::fabs(c.x) <= maxX) || !(std::fabs(c.y) <= maxY))
            return ZEL_ERR_INVALID_PARAM;
    }
    return ZEL_OK;
}

int CZelDev::Write(std::span<const SimCmd> cmds)
{
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    if (cmds.empty())
        return ZEL_OK;
    return m_pSim->Append(cmds, m_nStopRequest, m_pumpCall);
}

int CZelDev::Append(std::span<const SimCmd> cmds)
{
    if (const int r = CheckMoves(cmds))
        return r;
    return Write(cmds);
}

int CZelDev::AppendOne(const SimCmd& c)
{
    return Append(std::span<const SimCmd>(&c, 1));
}

int CZelDev::UpdateLaser(const char* op, const std::function<void(SimLaserState&)>& f)
{
    if (const int r = Enter(op))
        return r;
    m_pSim->UpdateLaserState(f);
    return ZEL_OK;
}

int CZelDev::StartRun()
{
    m_bListStarted = 1;
    const int r = m_pSim->Step(1);
    return r > 0 ? r : ZEL_OK;
}

Pt2d CZelDev::ToField(const Pt2d& p) const
{
    Pt2d f(p.x + m_cfg.dFieldOffsetX, p.y + m_cfg.dFieldOffsetY);
    if (m_cfg.nSwapXY)
        std::swap(f.x, f.y);
    return f;
}

// ---------------------------------------------------------------- list control

int CZelDev::StartList(int mode)
{
    if (const int r = Enter("StartList"))
        return r;
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    m_nListMode = mode;
    const int r = m_pSim->BeginList();
    if (r == ZEL_OK)
        m_pSim->SetLightList(mode == ZEL_LIST_LIGHT);
    return r;
}

int CZelDev::RunList()
{
    if (const int r = Enter("RunList"))
        return r;
    return StartRun();
}

int CZelDev::CloseList()
{
    if (const int r = Enter("CloseList"))
        return r;
    m_bListStarted = 0;
    return ZEL_OK;
}

int CZelDev::CheckStop()
{
    if (const int r = Enter("CheckStop"))
        return r;
    Pump();
    if (m_nStopRequest.load()) {
        m_pSim->Abort(ZEL_ERR_USERSTOPMARK);
        return ZEL_ERR_USERSTOPMARK;
    }
    if (!m_pSim->IsAttached())
        return ZEL_ERR_INVALID_HAN;
    if (const int r = m_pSim->CheckStopInputs())
        return r;
    const int r = m_pSim->StepChunk();
    if (r == ZEL_ERR_REDLIGHT_MARK)
        m_wStatus |= ZEL_STATUS_MARKREQUEST;
    return r > 0 ? r : ZEL_OK;
}

int CZelDev::EndList() { return RunList(); }
int CZelDev::FinishList() { return CloseList(); }
int CZelDev::CheckReady() { return CheckStop(); }

// ---------------------------------------------------------------- identity

int CZelDev::InitGetBoardHardInfo()
{
    if (Enter("InitGetBoardHardInfo"))
        return 0;
    m_nCardSN = m_pSim->GetSerial();
    const int type = m_pSim->GetLaserType();
    m_strLaserOutputs.clear();
    if (type >= 0 && type <= 2)
        m_strLaserOutputs << QStringLiteral("Output 1") << QStringLiteral("Output 2");
    m_nMaxPulseWidthIndex = 63;
    return 1;
}

int CZelDev::IsBoardSupportFun(int n)
{
    int builtIn = 0;
    switch (n) {
    case ZEL_FUN_FITS:
    case ZEL_FUN_FLYCHAR:
    case ZEL_FUN_GUIDEBIT8:
    case ZEL_FUN_IPGPULSEWIDTH:
    case ZEL_FUN_LISTINPUTWAIT:
    case ZEL_FUN_ENCODERFLY:
    case ZEL_FUN_MARKTIME:
    case ZEL_FUN_ENCODERSCALE:
    case ZEL_FUN_SPIWAVESPIN:
    case ZEL_FUN_SPIWAVEPORT:
        builtIn = 1;
        break;
    default:
        break;
    }
    return m_pSim ? m_pSim->SupportFun(n, builtIn) : builtIn;
}

int CZelDev::GetCardSN()
{
    return m_pSim ? m_pSim->GetSerial() : 0;
}

int CZelDev::IsValidDev()
{
    return m_pSim && m_pSim->IsAttached() ? 1 : 0;
}

int CZelDev::Reset()
{
    if (const int r = Enter("Reset"))
        return r;
    m_pSim->ResetBoard();
    m_dCurCoor[0] = m_dCurCoor[1] = 0.0;
    return ZEL_OK;
}

int CZelDev::InitZel(int, int)
{
    if (const int r = Enter("InitZel"))
        return r;
    m_pSim->SetStopMasks(m_cfg.wStopHighMask, m_cfg.wStopLowMask);
    const int startBit = (m_cfg.nStartInBit >= 0 && m_cfg.nStartInBit < 16) ? m_cfg.nStartInBit : -1;
    m_pSim->SetMarkRequestInput(startBit, m_cfg.nStartInLow);
    m_pSim->SetTriggerInput(startBit);
    for (int a = 0; a < ZEL_AXES; ++a)
        m_pSim->SetAxisRange(a, m_cfg.axis[a].dMin, m_cfg.axis[a].dMax, m_cfg.axis[a].nHoming);
    // The board counts an axis in pulses: in the configuration's new unit the same pulses are
    // the same place, a length in that unit.
    const int unit = m_cfg.nUnitType == 1 ? 1 : 0;
    if (m_nAxisUnit >= 0 && unit != m_nAxisUnit) {
        const double f = gb_UnitFactor(unit);
        for (int a = 0; a < ZEL_AXES; ++a) {
            m_pSim->SetAxisPos(a, m_pSim->GetAxis(a).dPos * f, -1);
            m_dCurCoor[a] *= f;
        }
        m_pSim->RescaleHead(f);
    }
    m_nAxisUnit = unit;
    m_dFieldOffsetX = m_cfg.dFieldOffsetX;
    m_dFieldOffsetY = m_cfg.dFieldOffsetY;
    m_dScaleX = m_dScaleY = (m_cfg.dFieldSize > 0.0 ? m_cfg.dFieldSize : 100.0) / 65536.0;
    return ZEL_OK;
}

void CZelDev::SetOwen(QWidget* owner)
{
    m_pOwner = owner;
}

int CZelDev::CheckLaserState(int)
{
    if (Enter("CheckLaserState"))
        return 0;
    return m_pSim->GetLaserState().bReady ? 1 : 0;
}

int CZelDev::IsSleepTimeCloseLaser()
{
    return UpdateLaser("IsSleepTimeCloseLaser", [](SimLaserState& s) { s.bSleeping = 1; });
}

void CZelDev::SetDisableZ()
{
    if (m_pSim)
        m_pSim->UpdateLaserState([](SimLaserState& s) { s.bDynFocus = 0; });
}

int CZelDev::InitZData(const double* dTable, const unsigned short* wTable, int count, int, int)
{
    if (Enter("InitZData") || !dTable || !wTable || count <= 0)
        return 0;
    const int n = std::min(count, ZEL_DYN_TABLE_SIZE);
    m_pSim->UpdateLaserState([n](SimLaserState& s) { s.nDynFocusTable = n; });
    return m_cfg.nDynFocus ? 1 : 0;
}

void CZelDev::SetEnableZ()
{
    if (m_pSim)
        m_pSim->UpdateLaserState([](SimLaserState& s) { s.bDynFocus = 1; });
}

int CZelDev::ExecMarkCmdFile(int beforeRun)
{
    return UpdateLaser("ExecMarkCmdFile", [beforeRun](SimLaserState& s) { s.nCmdFile = beforeRun; });
}

int CZelDev::GetMarkTime(int& h, int& m, int& s, int& ms)
{
    if (const int r = Enter("GetMarkTime"))
        return r;
    CMakeClock::SplitMs(std::llround(m_pSim->GetPartTime() / 1000.0), h, m, s, ms);
    return ZEL_OK;
}

int CZelDev::GetPartProgress() const
{
    const double share = m_pSim ? m_pSim->GetProgress() : -1.0;
    // Full only when it is done.
    return share < 0.0 ? -1 : int(std::floor(std::clamp(share, 0.0, 1.0) * 100.0 + 1e-9));
}

double CZelDev::P2D_X(const int& steps)
{
    return steps * m_dScaleX;
}

double CZelDev::P2D_Y(const int& steps)
{
    return steps * m_dScaleY;
}

int CZelDev::ReadCorFile(const QString& path)
{
    m_bCorFileLoaded = 0;
    m_bCorNinePoint = 0;
    const double field = m_cfg.dFieldSize > 0.0 ? m_cfg.dFieldSize : 100.0;
    for (int p = 0; p < ZEL_COR_CAL_POINTS; ++p)
        m_dCorCal[p][0] = m_dCorCal[p][1] = (p - 5) * field / 16.0;
    if (path.isEmpty() || !QFileInfo(path).isReadable())
        return 0;
    CQIniFile ini(path);
    if (!ini.ReadFile())
        return 0;
    const QString section = QStringLiteral("CORFILE");
    m_bCorNinePoint = ini.GetValueI(section, QStringLiteral("MODE")) == 9 ? 1 : 0;
    for (int p = 0; p < ZEL_COR_CAL_POINTS; ++p) {
        const QStringList xy = ini.GetValue(section, QStringLiteral("P%1").arg(p)).simplified().split(QLatin1Char(' '));
        bool okX = false, okY = false;
        const double x = xy.size() == 2 ? xy[0].toDouble(&okX) : 0.0;
        const double y = xy.size() == 2 ? xy[1].toDouble(&okY) : 0.0;
        if (okX && okY && std::isfinite(x) && std::isfinite(y)) {
            m_dCorCal[p][0] = x;
            m_dCorCal[p][1] = y;
        }
    }
    m_bCorFileLoaded = 1;
    return 1;
}

double CZelDev::GetRealMap(double dMin, double dMax, const double table[ZEL_TABLE_SIZE][2])
{
    double out = dMax;
    if (table) {
        // Pairs (output, input), sorted by input; the input dMax is looked up.
        const double x = dMax;
        bool found = false;
        for (int i = 1; i < ZEL_TABLE_SIZE && !found; ++i) {
            const double x0 = table[i - 1][1], x1 = table[i][1];
            if (x1 > x0 && x >= x0 && x <= x1) {
                const double t = (x - x0) / (x1 - x0);
                out = table[i - 1][0] + t * (table[i][0] - table[i - 1][0]);
                found = true;
            }
        }
    }
    if (!std::isfinite(out))
        out = dMax;
    return std::clamp(out, std::min(dMin, dMax), std::max(dMin, dMax));
}

// ---------------------------------------------------------------- running lists

int CZelDev::WaitForMarkFinish()
{
    if (const int r = Enter("WaitForMarkFinish"))
        return r;
    const int r = m_pSim->RunToIdle(m_nStopRequest, m_pumpCall);
    if (r == ZEL_ERR_REDLIGHT_MARK)
        m_wStatus |= ZEL_STATUS_MARKREQUEST;
    m_bListStarted = 0;
    return r;
}

int CZelDev::StopExecute()
{
    if (const int r = Enter("StopExecute"))
        return r;
    m_pSim->Abort(ZEL_ERR_USERSTOPMARK);
    m_bListStarted = 0;
    return ZEL_OK;
}

int CZelDev::GetState(unsigned short& state)
{
    state = 0;
    if (const int r = Enter("GetState"))
        return r;
    const int r = m_pSim->StepChunk();
    if (r > 0)
        return r;
    state = r == CSimBoard::STEP_BUSY ? 1 : 0;
    return ZEL_OK;
}

int CZelDev::IsStartExeList()
{
    return m_pSim && m_pSim->IsRunning() ? 1 : 0;
}

int CZelDev::AppendNullCmd()
{
    if (const int r = Enter("AppendNullCmd"))
        return r;
    return AppendOne(Cmd(SIMOP_NULL));
}

int CZelDev::AppendNullCmdAndRun()
{
    if (const int r = Enter("AppendNullCmdAndRun"))
        return r;
    if (const int r = AppendOne(Cmd(SIMOP_NULL)))
        return r;
    return StartRun();
}

int CZelDev::listEndOfList()
{
    if (const int r = Enter("listEndOfList"))
        return r;
    return AppendOne(Cmd(SIMOP_NULL));
}

// ---------------------------------------------------------------- list commands

int CZelDev::listJumpTo(double x, double y, int)
{
    if (const int r = Enter("listJumpTo"))
        return r;
    return AppendOne(MoveCmd(SIMOP_JUMP, ToField(Pt2d(x, y))));
}

int CZelDev::listJumpTo(const Pt2d& p, int flag)
{
    return listJumpTo(p.x, p.y, flag);
}

int CZelDev::listMarkTo(double x, double y, int)
{
    if (const int r = Enter("listMarkTo"))
        return r;
    return AppendOne(MoveCmd(SIMOP_MARK, ToField(Pt2d(x, y))));
}

int CZelDev::listMarkTo(const Pt2d& p, int flag)
{
    return listMarkTo(p.x, p.y, flag);
}

int CZelDev::listJumpSpeed(double speed)
{
    if (const int r = Enter("listJumpSpeed"))
        return r;
    if (!(speed > 0.0) || !std::isfinite(speed))
        return ZEL_ERR_INVALID_PARAM;
    return AppendOne(Cmd(SIMOP_JUMPSPEED, speed));
}

int CZelDev::listMarkSpeed(double speed)
{
    if (const int r = Enter("listMarkSpeed"))
        return r;
    if (!(speed > 0.0) || !std::isfinite(speed))
        return ZEL_ERR_INVALID_PARAM;
    return AppendOne(Cmd(SIMOP_MARKSPEED, speed));
}

int CZelDev::listLaserOnDelay(double us)
{
    if (const int r = Enter("listLaserOnDelay"))
        return r;
    if (!std::isfinite(us))
        return ZEL_ERR_INVALID_PARAM;
    return AppendOne(Cmd(SIMOP_LASERONTC, us));
}

int CZelDev::listLaserOffDelay(double us)
{
    if (const int r = Enter("listLaserOffDelay"))
        return r;
    return AppendOne(Cmd(SIMOP_LASEROFFTC, std::max(0.0, us)));
}

int CZelDev::listPolygonDelay(double us)
{
    if (const int r = Enter("listPolygonDelay"))
        return r;
    return AppendOne(Cmd(SIMOP_POLYTC, std::max(0.0, us)));
}

int CZelDev::listDelayTime(double ms)
{
    return listDelayTimeUs(ms * 1000.0);
}

int CZelDev::listDelayTimeUs(double us)
{
    if (const int r = Enter("listDelayTime"))
        return r;
    if (!std::isfinite(us))
        return ZEL_ERR_INVALID_PARAM;
    return AppendOne(Cmd(SIMOP_DELAY, std::max(0.0, us)));
}

int CZelDev::listMarkFreq(int hz)
{
    if (const int r = Enter("listMarkFreq"))
        return r;
    return AppendOne(Cmd(SIMOP_FREQ, hz));
}

int CZelDev::listSetMarkParam(const MarkParam& param)
{
    if (const int r = Enter("listSetMarkParam"))
        return r;
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    return m_pSim->AppendParam(ToSimParam(param), m_nStopRequest, m_pumpCall);
}

int CZelDev::SetJumpDelayTC(double posTC, double distTC)
{
    if (const int r = Enter("SetJumpDelayTC"))
        return r;
    SimCmd c = Cmd(SIMOP_JUMPTC);
    c.x = std::max(0.0, posTC);
    c.y = std::max(0.0, distTC);
    return AppendOne(c);
}

int CZelDev::listWaitForInput(unsigned short mask, unsigned short level)
{
    if (const int r = Enter("listWaitForInput"))
        return r;
    return AppendOne(InputWaitCmd(level ? mask : 0, level ? 0 : mask));
}

int CZelDev::listChangeMarkCount(int parts)
{
    if (const int r = Enter("listChangeMarkCount"))
        return r;
    SimCmd c = Cmd(SIMOP_MARKCOUNT);
    c.n = parts;
    return AppendOne(c);
}

int CZelDev::listFlyEnable(int on)
{
    if (const int r = Enter("listFlyEnable"))
        return r;
    SimCmd c = Cmd(SIMOP_FLY);
    c.a = on ? 1 : 0;
    return AppendOne(c);
}

int CZelDev::lsFlyWaitInput(int, int b, int edge)
{
    if (const int r = Enter("lsFlyWaitInput"))
        return r;
    // The trigger (the start input) must reach level b, on an edge: changing to it while the
    // board waits, so a trigger held on starts one part. The part then counts as passed.
    SimCmd c = Cmd(SIMOP_FLYWAIT);
    c.a = b ? 1 : 0;
    c.b = edge ? 1 : 0;
    return AppendOne(c);
}

int CZelDev::listFlyEncoderCount(int mode, int, int count, int scaleIndex, int)
{
    if (const int r = Enter("listFlyEncoderCount"))
        return r;
    if (mode == 0)
        return AppendOne(Cmd(SIMOP_ENCRESET));
    if (count < 0 || scaleIndex < 0 || scaleIndex > 2)
        return ZEL_ERR_INVALID_PARAM;
    static const unsigned int scale[3] = {1, 10, 100};
    // The board takes the pulses as 32 bits: a larger product would wrap to a short wait.
    if (unsigned(count) > UINT_MAX / scale[scaleIndex])
        return ZEL_ERR_INVALID_PARAM;
    SimCmd c = Cmd(SIMOP_ENCWAIT);
    c.a = unsigned(count) * scale[scaleIndex];
    return AppendOne(c);
}

// ---------------------------------------------------------------- entities

int CZelDev::MarkEnt(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m)
{
    if (const int r = Enter("MarkEnt"))
        return r;
    return MarkChangingText(ent, flags, [&] { return MarkEntImpl(ent, flags, dx, dy, m, 0); });
}

int CZelDev::MarkEntArray(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m)
{
    if (const int r = Enter("MarkEntArray"))
        return r;
    return MarkChangingText(ent, flags, [&] { return MarkEntImpl(ent, flags, dx, dy, m, 0); });
}

int CZelDev::MarkChangingText(const CEntity* ent, int flags, const std::function<int()>& mark)
{
    // The texts change, the drawing does not.
    CPartTexts* part = ent && !(flags & ZEL_MARK_LIGHT) ? m_pPartTexts : nullptr;
    if (part)
        part->Reach(ent);
    const int r = mark();
    if (r == ZEL_OK && part)
        part->Use(*this, ent);
    return r;
}

void CZelDev::UseTextValues(CEntity* text)
{
    CVarText* vt = text ? gf_GetVarText(text) : nullptr;
    if (!vt || !vt->IsVariableText())
        return;
    const QStringList values = vt->GetPartValues();
    vt->StepValue();
    NoteValuesUsed(text, values);
}

int CZelDev::MarkBarcodePointMode(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m)
{
    if (const int r = Enter("MarkBarcodePointMode"))
        return r;
    return MarkEntImpl(ent, flags, dx, dy, m, 1);
}

void CZelDev::NoteDocChanged(const CEntity* ent)
{
    if (ent && ent->GetFennix())
        m_bDocChanged = 1;
}

void CZelDev::NoteValuesUsed(const CEntity* text, const QStringList& values)
{
    NoteDocChanged(text);
    if (CFennix* doc = text ? text->GetFennix() : nullptr) {
        const QString label = gf_TextLabel(text);
        doc->GetRunValues().Used(text, label, values);
        if (m_valueWatch)
            m_valueWatch(text, label, &values);
    }
}

void CZelDev::NoteValueTakenBack(const CEntity* text)
{
    if (CFennix* doc = text ? text->GetFennix() : nullptr) {
        doc->GetRunValues().TakenBack(text);
        if (m_valueWatch)
            m_valueWatch(text, QString(), nullptr);
    }
}

int CZelDev::IsEntWillChange(const CEntity* ent)
{
    // Dynamic bitmaps and vector files are read again before each part, also inside a container.
    if (!ent)
        return 0;
    if (HasDynamicBitmap(ent))
        return 1;
    if (const CVarText* text = gf_GetVarText(ent))
        return text->WillChange() ? 1 : 0;
    if ((ent->GetType() & 0xffff) == ENT_VECTORFILE)
        return static_cast<const CEntVectorFile*>(ent)->IsDynamic() ? 1 : 0;
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (IsEntWillChange(c))
            return 1;
    return 0;
}

int CZelDev::ChangeEnt(CEntity* ent)
{
    if (const int r = Enter("ChangeEnt"))
        return r;
    m_pValueFailed = nullptr;
    if (!ent)
        return ZEL_ERR_INVALID_PARAM;
    bool changed = false;
    const int result = ChangeTree(ent, changed);
    // A value taken again unchanged (a part refused before it was marked) leaves the undo
    // history as it is.
    if (changed)
        NoteDocChanged(ent);
    return result;
}

int CZelDev::ChangeTree(CEntity* ent, bool& changed)
{
    int result = ZEL_OK;
    if (CVarText* text = gf_GetVarText(ent)) {
        if (text->IsVariableText() && text->WillChange()) {
            const QString before = text->GetCurString();
            if (const int r = text->NextValue()) {
                result = r == ZEL_ERR_USERSTOPMARK ? r : ZEL_ERR_INVALID_PARAM;
                if (!m_pValueFailed)
                    m_pValueFailed = ent;
            }
            changed = changed || text->GetCurString() != before;
        }
    }
    if ((ent->GetType() & 0xffff) == ENT_BITMAP) {
        auto* bmp = static_cast<CEntBitmap*>(ent);
        if (bmp->IsDynamic()) {
            changed = true;
            if (!bmp->ReloadFile())
                result = ZEL_ERR_INVALID_PARAM;
        }
    }
    if ((ent->GetType() & 0xffff) == ENT_VECTORFILE) {
        auto* file = static_cast<CEntVectorFile*>(ent);
        // A file that cannot be read now keeps the curves read last time.
        if (file->IsDynamic()) {
            changed = true;
            file->ImportFile(file->GetFileName());
        }
    }
    bool inside = false;
    for (CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        if (IsEntWillChange(c)) {
            inside = true;
            if (const int r = ChangeTree(c, changed))
                result = r;
        }
    // A hatch fills the outlines its texts have for this part.
    if (inside && (ent->GetType() & 0xffff) == ENT_HATCH)
        static_cast<CEntHatchGroup*>(ent)->ReHatchFill();
    if (result == ZEL_OK)
        ent->UpdateBox(UPDATEBOX_UP);
    return result;
}

int CZelDev::MarkBitmap(const CEntBitmap* bmp, int flags, const CMatrix2d& mm)
{
    std::vector<Pt2d> arrayOffsets;
    const std::vector<Pt2d>& offsets = bmp->GetCopyOffsets(arrayOffsets);
    std::vector<SimCmd> cmds;
    if (flags & ZEL_MARK_LIGHT) {
        // Red light shows the outline box of every copy, as turned as the bitmap is.
        cmds.push_back(Cmd(SIMOP_JUMPSPEED, m_cfg.dRedSpeed > 0.0 ? m_cfg.dRedSpeed : 1000.0));
        for (const Pt2d& o : offsets) {
            CMatrix2d at;
            at.Move(o.x, o.y);
            const CMatrix2d m = at * mm;
            Pt2d c[4];
            bmp->GetOutline(c, &m);
            for (int i = 0; i <= 4; ++i) {
                const Pt2d& p = c[i % 4];
                cmds.push_back(MoveCmd(SIMOP_JUMP, ToField(Pt2d(p.x * m_cfg.dRedScaleX + m_cfg.dRedOffsetX,
                                                               p.y * m_cfg.dRedScaleY + m_cfg.dRedOffsetY))));
            }
        }
        if (const int r = Append(cmds))
            return r;
        return RunLight();
    }
    if (bmp->m_nInputMustOn || bmp->m_nInputMustOff)
        cmds.push_back(InputWaitCmd(bmp->m_nInputMustOn, bmp->m_nInputMustOff));
    const CMarkPen* pen = FindPen(bmp->GetPen());
    if (pen && !pen->IsMark())
        return Append(cmds);
    const MarkParam def = MarkParam::InCfgUnit();
    const MarkParam& param = pen ? PenParam(*pen) : def;
    std::vector<BmpPixelLine> lines;
    for (const Pt2d& o : offsets) {
        CMatrix2d at;
        at.Move(o.x, o.y);
        const CMatrix2d m = at * mm;
        bmp->GetPixelLines(lines, &m);
    }
    // The ends of every line must lie in the field too; checked as moves, never sent.
    std::vector<SimCmd> ends;
    std::vector<std::shared_ptr<const SimPixelLine>> steps;
    steps.reserve(lines.size());
    for (const BmpPixelLine& l : lines) {
        auto s = std::make_shared<SimPixelLine>();
        Pt2d dir = l.m_ptDir;
        if (m_cfg.nSwapXY)
            std::swap(dir.x, dir.y);
        s->dirX = dir.x;
        s->dirY = dir.y;
        s->pitch = l.m_dPitch;
        s->runIn = l.m_dRunIn;
        s->runOut = l.m_dRunOut;
        s->dotUs = l.m_dDotMs * 1000.0;
        s->levels.assign(l.m_levels.begin(), l.m_levels.end());
        const double len = l.m_dPitch * double(l.m_levels.size()) + l.m_dRunOut;
        ends.push_back(MoveCmd(SIMOP_MARK, ToField(l.m_ptStart + l.m_ptDir * len)));
        steps.push_back(std::move(s));
    }
    if (const int r = CheckMoves(ends))
        return r;
    const int loops = std::max(1, param.m_nLoopCount);
    for (int loop = 0; loop < loops; ++loop) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const BmpPixelLine& l = lines[i];
            cmds.push_back(MoveCmd(SIMOP_JUMP, ToField(l.m_ptStart - l.m_ptDir * l.m_dRunIn)));
            SimCmd c = Cmd(SIMOP_PIXELLINE);
            c.line = steps[i];
            cmds.push_back(c);
        }
    }
    if (const int r = CheckMoves(cmds))
        return r;
    if (const int r = m_pSim->AppendParam(ToSimParam(param), m_nStopRequest, m_pumpCall))
        return r;
    return Write(cmds);
}

int CZelDev::RunLight()
{
    m_pSim->SetLightList(1);
    const int r = m_pSim->RunToIdle(m_nStopRequest, m_pumpCall);
    m_pSim->SetLightList(m_nListMode == ZEL_LIST_LIGHT);
    if (r == ZEL_ERR_REDLIGHT_MARK)
        m_wStatus |= ZEL_STATUS_MARKREQUEST;
    if (r > 0)
        m_pSim->BeginList();   // a fault ends this pass only
    return r;
}

int CZelDev::MarkEntImpl(const CEntity* ent, int flags, double dx, double dy, const CMatrix2d* m, int mode)
{
    if (!ent)
        return ZEL_ERR_INVALID_PARAM;
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    const bool light = (flags & ZEL_MARK_LIGHT) != 0;
    if (ent->IsHide())
        return light ? RunLight() : ZEL_OK;

    CMatrix2d mm;
    if (m)
        mm = *m;
    CMatrix2d mv;
    mv.Move(dx, dy);
    mm = mm * mv;

    std::vector<SimCmd> cmds;
    const int type = ent->GetType() & 0xffff;
    if (IsControlKind(type)) {
        if (light)
            return RunLight();
        switch (type) {
        case ENT_TIMER:
            cmds.push_back(Cmd(SIMOP_DELAY, std::max(0.0, static_cast<const CEntTimer*>(ent)->m_dWaitTime) * 1000.0));
            break;
        case ENT_INPUT: {
            const CEntInput* in = static_cast<const CEntInput*>(ent);
            cmds.push_back(InputWaitCmd(in->m_nMustOn, in->m_nMustOff));
            break;
        }
        case ENT_OUTPUT: {
            const CEntOutput* out = static_cast<const CEntOutput*>(ent);
            const double pulse = std::max(0.0, out->m_dPulseTime) * 1000.0;
            if (out->m_bAllOut) {
                SimCmd c = Cmd(SIMOP_OUTPUT);
                c.a = unsigned(out->m_nAllOutMask) & 0xffff;
                cmds.push_back(c);
                if (out->m_bPulse) {
                    cmds.push_back(Cmd(SIMOP_DELAY, pulse));
                    c.a = 0;
                    cmds.push_back(c);
                }
            } else if (out->m_nOutPort >= 0 && out->m_nOutPort < 16) {
                SimCmd c = Cmd(SIMOP_OUTBIT);
                c.a = unsigned(out->m_nOutPort);
                c.b = out->m_nLevel ? 1 : 0;
                cmds.push_back(c);
                if (out->m_bPulse) {
                    cmds.push_back(Cmd(SIMOP_DELAY, pulse));
                    c.b = c.b ? 0 : 1;
                    cmds.push_back(c);
                }
            }
            break;
        }
        case ENT_EXTAXIS: {
            const CEntExtAxis* ax = static_cast<const CEntExtAxis*>(ent);
            if (ax->m_nAxis < 0 || ax->m_nAxis > 1)
                return ZEL_ERR_INVALID_PARAM;
            SimCmd c = Cmd(SIMOP_AXIS, ax->m_dTarget);
            c.a = unsigned(ax->m_nAxis);
            c.n = ax->m_bRelative ? 1 : 0;
            const double pulsesPerUnit = ax->m_nUnitType == 0 ? 1.0 : std::fabs(ax->m_dPulsePerUnit);
            const double speed = ax->m_dMaxSpeed > 0.0 ? ax->m_dMaxSpeed : 1000.0;
            c.x = pulsesPerUnit / speed * 1e6;
            cmds.push_back(c);
            break;
        }
        case ENT_FLYMOVEDIST: {
            const CEntFlyMoveDist* fd = static_cast<const CEntFlyMoveDist*>(ent);
            const double scale = m_cfg.dEncoderScale > 0.0 ? m_cfg.dEncoderScale : 0.01;
            const double pulses = std::clamp(std::fabs(fd->m_dDist) / scale, 0.0, 4.0e9);
            cmds.push_back(Cmd(SIMOP_ENCRESET));
            SimCmd c = Cmd(SIMOP_ENCWAIT);
            c.a = unsigned(std::llround(pulses));
            cmds.push_back(c);
            break;
        }
        default:
            break;
        }
        return Append(cmds);
    }

    if (type == ENT_BITMAP)
        return MarkBitmap(static_cast<const CEntBitmap*>(ent), flags, mm);

    // A container holding marking steps or bitmaps runs its children one by one, so each step
    // comes between the curves around it, at every array position of the container.
    if ((!light && HasControlDescendant(ent)) || ((flags & 0x0fff) != 1 && HasBitmapDescendant(ent))) {
        if (!light && (ent->m_nInputMustOn || ent->m_nInputMustOff)) {
            if (const int r = AppendOne(InputWaitCmd(ent->m_nInputMustOn, ent->m_nInputMustOff)))
                return r;
        }
        std::vector<Pt2d> arrayOffsets;
        const std::vector<Pt2d>& offsets = ent->GetCopyOffsets(arrayOffsets);
        for (const Pt2d& o : offsets) {
            CMatrix2d at;
            at.Move(o.x, o.y);
            const CMatrix2d childMatrix = at * mm;
            for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
                if (const int r = MarkEntImpl(c, flags, 0.0, 0.0, &childMatrix, mode))
                    return r;
        }
        return ZEL_OK;
    }

    if (light) {
        const double redSpeed = m_cfg.dRedSpeed > 0.0 ? m_cfg.dRedSpeed : 1000.0;
        cmds.push_back(Cmd(SIMOP_JUMPSPEED, redSpeed));
        auto red = [this](const Pt2d& p) {
            return ToField(Pt2d(p.x * m_cfg.dRedScaleX + m_cfg.dRedOffsetX,
                                p.y * m_cfg.dRedScaleY + m_cfg.dRedOffsetY));
        };
        if ((flags & 0x0fff) == 1) {
            const Box2d b = ent->GetArrayBox();
            if (!b.IsEmpty()) {
                const Pt2d c[4] = {Pt2d(b.x2, b.y1), Pt2d(b.x2, b.y2), Pt2d(b.x1, b.y2), Pt2d(b.x1, b.y1)};
                for (const Pt2d& p : c)
                    cmds.push_back(MoveCmd(SIMOP_JUMP, red(mm.TransformPt(p))));
                cmds.push_back(MoveCmd(SIMOP_JUMP, red(mm.TransformPt(c[0]))));
            }
        } else {
            std::vector<MarkCurve> curves;
            ent->GetMarkCurves(curves, &mm);
            std::vector<Pt2d> line, points;
            for (const MarkCurve& mc : curves) {
                if (!mc.m_pChain)
                    continue;
                points.clear();
                Flatten(*mc.m_pChain, line, points);
                for (const Pt2d& p : line)
                    cmds.push_back(MoveCmd(SIMOP_JUMP, red(p)));
                for (const Pt2d& p : points)
                    cmds.push_back(MoveCmd(SIMOP_JUMP, red(p)));
            }
        }
        if (const int r = Append(cmds))
            return r;
        return RunLight();
    }

    // An entity that waits for its input condition.
    if (ent->m_nInputMustOn || ent->m_nInputMustOff)
        cmds.push_back(InputWaitCmd(ent->m_nInputMustOn, ent->m_nInputMustOff));

    std::vector<MarkCurve> curves;
    ent->GetMarkCurves(curves, &mm);
    struct Item { const MarkCurve* mc; int loops; SimParam param; double pointUs; };
    std::vector<Item> items;
    items.reserve(curves.size());
    int maxLoops = 0;
    const MarkParam def = MarkParam::InCfgUnit();
    for (const MarkCurve& mc : curves) {
        if (!mc.m_pChain)
            continue;
        const CMarkPen* pen = FindPen(mc.m_nPen);
        if (pen && !pen->IsMark())
            continue;
        const MarkParam& p = pen ? PenParam(*pen) : def;
        const int loops = std::max(1, p.m_nLoopCount);
        items.push_back({&mc, loops, ToSimParam(p), std::max(0.0, p.m_dPointTime) * 1000.0});
        maxLoops = std::max(maxLoops, loops);
    }
    int lastPen = -1;
    // Each pen's parameter block goes in before cmds[at], in order with the moves around it.
    struct PenAt { size_t at; const SimParam* param; };
    std::vector<PenAt> pens;
    std::vector<Pt2d> line, points;
    for (int loop = 0; loop < maxLoops; ++loop) {
        for (const Item& it : items) {
            if (loop >= it.loops)
                continue;
            if (it.mc->m_nPen != lastPen) {
                pens.push_back({cmds.size(), &it.param});
                lastPen = it.mc->m_nPen;
            }
            points.clear();
            Flatten(*it.mc->m_pChain, line, points);
            if (mode == 1) {
                for (const Pt2d& p : line) {
                    cmds.push_back(MoveCmd(SIMOP_JUMP, ToField(p)));
                    cmds.push_back(Cmd(SIMOP_POINT, it.pointUs));
                }
            } else if (line.size() == 1) {
                points.push_back(line.front());
            } else if (!line.empty()) {
                cmds.push_back(MoveCmd(SIMOP_JUMP, ToField(line.front())));
                for (size_t i = 1; i < line.size(); ++i)
                    cmds.push_back(MoveCmd(SIMOP_MARK, ToField(line[i])));
            }
            for (const Pt2d& p : points) {
                cmds.push_back(MoveCmd(SIMOP_JUMP, ToField(p)));
                cmds.push_back(Cmd(SIMOP_POINT, it.pointUs));
            }
        }
    }
    // Nothing of an entity with a position the board cannot take reaches the list.
    if (const int r = CheckMoves(cmds))
        return r;
    const std::span<const SimCmd> all(cmds);
    size_t from = 0;
    for (const PenAt& pen : pens) {
        if (const int r = Write(all.subspan(from, pen.at - from)))
            return r;
        if (const int r = m_pSim->AppendParam(*pen.param, m_nStopRequest, m_pumpCall))
            return r;
        from = pen.at;
    }
    return Write(all.subspan(from));
}

// ---------------------------------------------------------------- ports

int CZelDev::ReadPort(unsigned short& word)
{
    if (const int r = Enter("ReadPort"))
        return r;
    word = m_pSim->GetInputs();
    return ZEL_OK;
}

int CZelDev::WritePort(unsigned short word)
{
    if (const int r = Enter("WritePort"))
        return r;
    m_pSim->WriteOutputs(word);
    m_wCurOutPort = word;
    return ZEL_OK;
}

unsigned short CZelDev::GetCurOutPortData()
{
    return m_wCurOutPort.load();
}

int CZelDev::GetLockInputPort(unsigned short& word)
{
    if (const int r = Enter("GetLockInputPort"))
        return r;
    word = m_pSim->GetLatched();
    return ZEL_OK;
}

int CZelDev::ClearLockInputPort()
{
    if (const int r = Enter("ClearLockInputPort"))
        return r;
    m_pSim->ClearLatched();
    return ZEL_OK;
}

unsigned short CZelDev::GetStopSignal()
{
    return m_pSim ? m_pSim->GetStopSignal() : 0;
}

int CZelDev::QS_Digtal_Output(int, int value)
{
    return UpdateLaser("QS_Digtal_Output", [value](SimLaserState& s) { s.nQsOutput = value; });
}

// ---------------------------------------------------------------- laser source

int CZelDev::SetCurrent(double amps)
{
    return UpdateLaser("SetCurrent", [amps](SimLaserState& s) { s.dCurrent = amps; });
}

int CZelDev::SetPowerAnalogOutput(double percent)
{
    return UpdateLaser("SetPowerAnalogOutput", [percent](SimLaserState& s) { s.dPowerAnalog = percent; });
}

int CZelDev::SetFreqAnalogOutput(int hz)
{
    return UpdateLaser("SetFreqAnalogOutput", [hz](SimLaserState& s) { s.nFreqAnalog = hz; });
}

int CZelDev::SetSPISimmerCurrent(double value)
{
    return UpdateLaser("SetSPISimmerCurrent", [value](SimLaserState& s) { s.dSimmer = value; });
}

int CZelDev::IPGSetPulseWidth(int width)
{
    return UpdateLaser("IPGSetPulseWidth", [width](SimLaserState& s) { s.nPulseWidth = width; });
}

int CZelDev::IPGSetPulseWidthIndex(int index)
{
    if (const int r = Enter("IPGSetPulseWidthIndex"))
        return r;
    if (index < 0 || index > m_nMaxPulseWidthIndex)
        return ZEL_ERR_INVALID_PARAM;
    m_pSim->UpdateLaserState([index](SimLaserState& s) { s.nPulseWidthIndex = index; });
    return ZEL_OK;
}

int CZelDev::IPG_OpenMO()
{
    return UpdateLaser("IPG_OpenMO", [](SimLaserState& s) { s.bMOOpen = 1; s.bSleeping = 0; });
}

int CZelDev::IPG_CloseMO()
{
    return UpdateLaser("IPG_CloseMO", [](SimLaserState& s) { s.bMOOpen = 0; });
}

int CZelDev::SPI_OpenGlobal()
{
    return UpdateLaser("SPI_OpenGlobal", [](SimLaserState& s) { s.bSpiGlobal = 1; s.bSleeping = 0; });
}

int CZelDev::SetFPK(int mode, int length, double v1, double v2, int v3, int v4)
{
    return UpdateLaser("SetFPK", [=](SimLaserState& s) {
        s.nFpkMode = mode;
        s.nFpkLength = length;
        s.dFpk1 = v1;
        s.dFpk2 = v2;
        s.nFpk3 = v3;
        s.nFpk4 = v4;
    });
}

// ---------------------------------------------------------------- axes

int CZelDev::UpdateCurAxisCoor(int axis)
{
    if (axis < 0 || axis >= ZEL_AXES)
        return ZEL_ERR_INVALID_PARAM;
    if (const int r = Enter("UpdateCurAxisCoor"))
        return r;
    m_dCurCoor[axis] = m_pSim->GetAxis(axis).dPos;
    return ZEL_OK;
}

double CZelDev::GetCoor(const int& axis)
{
    if (!m_pSim || axis < 0 || axis >= ZEL_AXES)
        return 0.0;
    return m_pSim->GetAxis(axis).dPos;
}

int CZelDev::AxisMoveTo(int axis, double pos, int relative, int)
{
    if (axis < 0 || axis >= ZEL_AXES || !std::isfinite(pos))
        return ZEL_ERR_INVALID_PARAM;
    if (const int r = Enter("AxisMoveTo"))
        return r;
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    const SimAxis a = m_pSim->GetAxis(axis);
    const double target = relative ? a.dPos + pos : pos;
    if (a.bRangeCheck && (target < a.dMin || target > a.dMax))
        return ZEL_ERR_OUTRANGE;
    const double from = a.dPos;
    const double us = AxisTravelUs(a.dSpeed, target - from);
    CSimBoard* sim = m_pSim.get();
    const int r = sim->TimedWait(us, m_nStopRequest, m_pumpCall, [=](double f) {
        sim->SetAxisPos(axis, from + (target - from) * f, -1);
    });
    if (r == ZEL_OK)
        sim->TraceAxisMove(axis, target);
    m_dCurCoor[axis] = sim->GetAxis(axis).dPos;
    return r;
}

double CZelDev::AxisTravelUs(double speed, double travel) const
{
    const int unit = m_nAxisUnit >= 0 ? m_nAxisUnit : (m_cfg.nUnitType == 1 ? 1 : 0);
    return std::fabs(travel) * (unit ? 25.4 : 1.0) / speed * 1e6;
}

int CZelDev::AxisGotoOrigin(int axis, int)
{
    if (axis < 0 || axis >= ZEL_AXES)
        return ZEL_ERR_INVALID_PARAM;
    if (const int r = Enter("AxisGotoOrigin"))
        return r;
    if (m_nStopRequest.load())
        return ZEL_ERR_USERSTOPMARK;
    CSimBoard* sim = m_pSim.get();
    const SimAxis a = sim->GetAxis(axis);
    if (!a.bHomeSwitch) {
        // The switch never comes: the search runs until the board gives up.
        const int r = sim->TimedWait(sim->GetHomeTimeoutUs(), m_nStopRequest, m_pumpCall, nullptr);
        return r ? r : ZEL_ERR_CMD_OUTTIME;
    }
    const double from = a.dPos;
    const double us = AxisTravelUs(a.dSpeed, from);
    const int r = sim->TimedWait(us, m_nStopRequest, m_pumpCall,
                                 [=](double f) { sim->SetAxisPos(axis, from * (1.0 - f), -1); });
    if (r == ZEL_OK)
        sim->SetAxisPos(axis, 0.0, 1);
    m_dCurCoor[axis] = sim->GetAxis(axis).dPos;
    return r;
}

int CZelDev::IsAxisGoHome(int axis)
{
    if (!m_pSim || axis < 0 || axis >= ZEL_AXES)
        return 0;
    return m_pSim->GetAxis(axis).bHomed;
}

// ---------------------------------------------------------------- counters

int CZelDev::GetMarkCount(int mode, int& count)
{
    if (const int r = Enter("GetMarkCount"))
        return r;
    if (mode == 1) {
        m_pSim->ResetMarkCount();
        count = 0;
        return ZEL_OK;
    }
    // Reading lets a running list go on, as a real board runs beside the host.
    const int r = m_pSim->StepChunk();
    count = m_pSim->GetMarkCount();
    return r > 0 ? r : ZEL_OK;
}

int CZelDev::GetLaserCmdsWritten(long long& count)
{
    if (const int r = Enter("GetLaserCmdsWritten"))
        return r;
    count = m_pSim->GetLaserCmdsWritten();
    return ZEL_OK;
}

int CZelDev::GetLaserCmdsRun(long long& count)
{
    if (const int r = Enter("GetLaserCmdsRun"))
        return r;
    count = m_pSim->GetLaserCmdsRun();
    return ZEL_OK;
}

int CZelDev::GetFlyWaitCount(int mode, int& count)
{
    if (const int r = Enter("GetFlyWaitCount"))
        return r;
    if (mode == 1) {
        m_pSim->ResetFlyWaitCount();
        count = 0;
        return ZEL_OK;
    }
    const int r = m_pSim->StepChunk();
    count = m_pSim->GetFlyWaitCount();
    return r > 0 ? r : ZEL_OK;
}
