#include "marking/MarkRun.h"

#include "platform/fennix/text/VarText.h"

#include "marking/MarkOwner.h"
#include "marking/MarkRunUi.h"
#include "marking/RunField.h"
#include "platform/fennix/text/TextSplit.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/records/RecordWriter.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/VarText.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/ZelDev.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct ErrorText
{
    int code;
    const char* key;
    const char* text;
};

constexpr ErrorText ERROR_TEXTS[] = {
    {0, "ERR_SUCCESS", "Success"},
    {1, "ERR_INVALID_CMD", "Invalid command"},
    {2, "ERR_INVALID_PARAM", "Invalid command parameter"},
    {3, "ERR_CANNT_RUN", "Can not run at current state"},
    {4, "ERR_CMD_OUTTIME", "run command outtime"},
    {7, "ERR_CLEARLISTFAIL", "Clear list failed,list is running"},
    {10, "ERR_WRITELISTFAIL2", "Write list failed,list is full"},
    {100, "ERR_USERSTOPMARK", "User stop the mark"},
    {101, "ERR_INVALID_HAN", "Invalid device handle"},
    {111, "RR_LASERSTATE", "Laser state error"},
    {120, "ERR_OUTRANGE", "Axis out range!"},
    {121, "ERR_FLYSPEEDFAST", "Fly speed is too fast"},
    {200, "ERR_FLYTEXTLONG", "The text is too long, please decrease the length or increase the speed of work line"},
    {130, "ERR_CONNECTHOST", "Connect host failed!"},
    {131, "ERR_DOOROPEN", "Door is opened,please close it!"},
    {140, "ERR_USERSTOPMARK", "User stop the mark"},
};

// A fly run's text too long for the encoder's range.
constexpr int RESULT_FLYTEXTLONG = 200;

// How long an empty contour pass rests before it polls again, so that it does not spin.
constexpr unsigned long IDLE_POLL_MS = 20;

constexpr int WORKMODE_NOEDIT = 2;
// The axis goes to an entity's height only when it lies farther than this from it, in either unit.
constexpr double AXIS_SAME_HEIGHT_MM = 0.001;
// The red light traces a box at least this wide and high, in either unit.
constexpr double RED_MIN_BOX_MM = 0.01;

bool IsControlEntity(const CEntity* ent)
{
    const int type = ent->GetType() & 0xffff;
    return type == ENT_TIMER || type == ENT_INPUT || type == ENT_OUTPUT;
}

// The red-light keys move what the pick tool could move, under the same right and mode: the
// pick-move right (nobody is restricted without a user manager), never in the no-editing mode.
bool MayMoveEntities()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_nWorkMode == WORKMODE_NOEDIT)
        return false;
    return gf_HasRight(QUser::WORD_PICKMOVE);
}

// Locked and hidden entities cannot be picked, so the pick tool never moves them.
bool IsMovable(const CEntity* ent)
{
    return !ent->IsLock() && !ent->IsHide();
}

} // namespace

QString GetZelErrorText(unsigned short code)
{
    for (const ErrorText& e : ERROR_TEXTS)
        if (e.code == code)
            return gf_Str(QString::fromLatin1(e.key), QString::fromLatin1(e.text));
    return QStringLiteral("%1:%2")
        .arg(gf_Str(QStringLiteral("ERR_UNKNOW"), QStringLiteral("Unknow command")))
        .arg(unsigned(code));
}

QString GetZelErrorSentence(int code, int partsMarked)
{
    if (code == ZEL_ERR_INVALID_HAN)
        return gf_Str(QStringLiteral("MARKSTR_BOARDLOST"),
                      QStringLiteral("The marking board was lost (unplugged or switched off). "
                                     "Parts marked in this run: %1."))
            .arg(partsMarked);
    // The fly run's own text is a sentence already.
    if (code == RESULT_FLYTEXTLONG)
        return GetZelErrorText(static_cast<unsigned short>(code));
    for (const ErrorText& e : ERROR_TEXTS)
        if (e.code == code)
            return gf_Str(QStringLiteral("MARKSTR_BOARDERROR"),
                          QStringLiteral("The board reported an error: %1 (code %2)."))
                .arg(GetZelErrorText(static_cast<unsigned short>(code)))
                .arg(code);
    return gf_Str(QStringLiteral("MARKSTR_BOARDERRORCODE"),
                  QStringLiteral("The board reported an unknown error (code %1)."))
        .arg(code);
}

CMarkRun::CMarkRun(CMarkRunUi* ui, CMarkOwner* owner) : m_pUi(ui), m_pOwner(owner) {}

void CMarkRun::Begin()
{
    m_bUserStop = false;
    if (m_pZelDev)
        m_pZelDev->m_nStopRequest = 0;
}

bool CMarkRun::Run()
{
    const int mode = m_nMode;
    if (!m_pZelDev || (mode != MODE_LIGHT && mode != MODE_MARK)) {
        m_nMode = MODE_NONE;
        return false;
    }
    // Waits for a network or database answer end with the operator's Stop.
    gf_SetHostWaitCancel([this] { return m_bUserStop; });
    if (mode == MODE_LIGHT)
        RunRedLight();
    else
        RunMark();
    gf_SetHostWaitCancel(nullptr);
    m_nMode = MODE_NONE;
    return true;
}

void CMarkRun::RequestStop()
{
    m_bUserStop = true;
    if (m_pZelDev)
        m_pZelDev->m_nStopRequest = 1;
}

void CMarkRun::RequestMark()
{
    m_nMarkRequested = 1;
    RequestStop();
}

void CMarkRun::SetStatus(const char* key, const char* text)
{
    if (m_pUi)
        m_pUi->SetStatusText(gf_Str(QString::fromLatin1(key), QString::fromLatin1(text)));
}

void CMarkRun::UpdateBarPartCount()
{
    // Saved are the parts whose marks have all run, not those the count shows begun (a fly
    // run counts parts that passed their trigger).
    m_partSaves.Marked(std::min(m_nPartsMarked, m_ledger.Whole()));
    if (m_pOwner) {
        m_pOwner->SetPartCount(m_nPartCount);
        m_pOwner->ShowPartCount();
    }
}

void CMarkRun::UpdateBarPartTime()
{
    if (m_pOwner)
        m_pOwner->ShowPartTime();
}

void CMarkRun::UpdateBarTotalTime()
{
    if (m_pOwner)
        m_pOwner->ShowTotalTime();
}

bool CMarkRun::TakesPart(const CEntity* ent) const
{
    return !m_nSelectOnly || ent->IsPicked();
}

bool CMarkRun::GetRunArea(Box2d& box, bool message, const QString& caption)
{
    CFennix* dm = gf_GetFennix();
    if (m_nSelectOnly) {
        if (!dm || dm->GetPickCount() == 0) {
            if (message && m_pUi)
                m_pUi->ShowMessage(
                    gf_Str(QStringLiteral("MARKSTR_NOENTITY_SELECT"),
                           QStringLiteral("No data available. Check whether the object was selected ")),
                    caption, MB_OK);
            return false;
        }
        box = dm->GetPickBox();
        return true;
    }
    if (!dm || !dm->GetChildHead()) {
        if (message && m_pUi)
            m_pUi->ShowMessage(gf_Str(QStringLiteral("MARKSTR_NOENTITY"),
                                      QStringLiteral("No data available. Check whether the file was loaded")),
                               caption, MB_OK);
        return false;
    }
    dm->UpdataBoundBox(0);
    box = dm->GetBox();
    return true;
}

bool CMarkRun::EndPoint(const Box2d& box, double& x, double& y) const
{
    const ZelCfg& cfg = m_pZelDev->m_cfg;
    switch (cfg.nEndJumpMode) {
    case 0:
        return false;
    case 2: x = box.x1; y = box.y2; break;
    case 3: x = box.x2; y = box.y2; break;
    case 4: x = box.x2; y = box.y1; break;
    case 5: x = box.x1; y = box.y1; break;
    case 6: x = cfg.dEndX; y = cfg.dEndY; break;
    default: x = 0.0; y = 0.0; break;
    }
    // An area of control steps only has an empty box: its corners are no place for the head.
    return CEntity::IsPtInRange(Pt2d(x, y));
}

// ---------------------------------------------------------------- marking

void CMarkRun::RunMark()
{
    m_nPartsMarked = 0;
    m_nResult = 0;
    const CTolvexCfg* appCfg = gf_GetCfg();
    if (appCfg && appCfg->m_nWorkMode == 3)
        return;
    SettleLeftRun();
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    const QString warn = gf_Str(QStringLiteral("WARN"), QStringLiteral("Warn"));

    // A run that cannot start says why instead of closing silently.
    if (!dev->CheckLaserState(1)) {
        m_nResult = ZEL_ERR_LASERSTATE;
        if (m_pUi)
            m_pUi->ShowMessage(GetZelErrorSentence(ZEL_ERR_LASERSTATE), warn, MB_OK | MB_ICONHAND);
        return;
    }
    // A position beyond the field would be refused only when it reaches the board, part-way.
    // Character by character on the line, items are marked away from where they are drawn:
    // each part is checked where its values and passes put them.
    const bool flyByChar = cfg.nFly && FlyByEncoder() && FlyByCharAllowed();
    if (const QString outside = CheckRunField(dev, m_nSelectOnly != 0, flyByChar); !outside.isEmpty()) {
        m_nResult = ZEL_ERR_INVALID_PARAM;
        if (m_pUi)
            m_pUi->ShowMessage(outside, warn, MB_OK | MB_ICONHAND);
        return;
    }
    if (cfg.nCmdFile) {
        if (const int r = dev->ExecMarkCmdFile(1)) {
            m_nResult = r;
            if (m_pUi && r != ZEL_ERR_USERSTOPMARK)
                m_pUi->ShowMessage(GetZelErrorSentence(r), warn, MB_OK | MB_ICONHAND);
            return;
        }
    }

    SetZelOutputBit(dev, cfg.nBusyOutBit, cfg.nBusyOutLow, true);
    dev->m_strAlreadyMarked.clear();
    dev->m_strExportFailed.clear();
    m_part.Clear();
    m_strUnlisted.clear();
    m_bUnlisted = false;
    m_strValueMessage.clear();
    m_strOutsideField.clear();
    m_strUnreadSource.clear();
    m_strMissingSplitText.clear();
    m_ledger.Reset();
    m_bPartValues = false;
    m_bStartWaitWritten = false;
    // The board's marks use the values of this run's parts, and no other.
    struct PartScope
    {
        CZelDev* dev;
        PartScope(CZelDev* d, CPartTexts* part) : dev(d) { dev->m_pPartTexts = part; }
        ~PartScope() { dev->m_pPartTexts = nullptr; }
    } partScope(dev, &m_part);
    // A save after a part holds that part's values, not those of parts written ahead of it.
    struct SavesScope
    {
        CMarkRun& run;
        SavesScope(CMarkRun& r) : run(r)
        {
            // Without a file name the bar saves nothing.
            if (!run.m_pZelDev->m_cfg.nSaveEachPart || !run.m_pOwner || gf_GetCurFileName().isEmpty())
                return;
            run.m_partSaves.Begin(gf_GetFennix(), run.m_pZelDev);
            run.m_pOwner->SetPartSaves(&run.m_partSaves);
        }
        ~SavesScope()
        {
            if (!run.m_partSaves.IsActive())
                return;
            run.m_pOwner->SetPartSaves(nullptr);
            run.m_partSaves.End();
        }
    } saves(*this);
    const int ended = cfg.nFly ? MarkByInput() : MarkDocument();
    // What the run wrote and the board has not marked goes, before the operator reads why:
    // neither the final jump nor the next run may start it.
    if (ended != 0)
        dev->StopExecute();
    SettleParts();
    // Values marked that their export file does not hold could be marked again: however the
    // run ended, it failed, and the line must not take its parts for good (the note names them).
    const bool unlisted = m_bUnlisted && (ended == 0 || ended == ZEL_ERR_USERSTOPMARK);
    const int r = unlisted ? ZEL_ERR_INVALID_PARAM : ended;
    m_nResult = r;
    UpdateBarPartTime();
    UpdateBarTotalTime();
    if (r != 0) {
        if (r != ZEL_ERR_USERSTOPMARK)
            SetZelOutputBit(dev, cfg.nErrorOutBit, cfg.nErrorOutLow, true);
        QString text;
        unsigned type = MB_OK | MB_ICONHAND;
        if (r == ZEL_ERR_STOPSIGNAL) {
            ShowStopSignal(dev);
        } else if (ended == ZEL_ERR_USERSTOPMARK && !dev->m_strAlreadyMarked.isEmpty()) {
            text = AlreadyMarkedText(dev->m_strAlreadyMarked);
            type = MB_OK;
        } else if (r == ZEL_ERR_INVALID_PARAM && !m_strMissingSplitText.isEmpty()) {
            text = gf_Str(QStringLiteral("SPLITTEXTMISSING"), QStringLiteral("No text entity has the name the split text gives:"))
                   + QLatin1Char(' ') + m_strMissingSplitText;
        } else if (r == ZEL_ERR_INVALID_PARAM && !dev->m_strExportFailed.isEmpty()) {
            text = gf_Str(QStringLiteral("EXPORTFAILED"),
                          QStringLiteral("The marked values cannot be written to %1, so the run stops: "
                                         "without that file a value could be marked twice."))
                       .arg(dev->m_strExportFailed);
        } else if (r == ZEL_ERR_INVALID_PARAM && !m_strOutsideField.isEmpty()) {
            text = PartFieldSentence(m_nPartsMarked, m_strOutsideField);
        } else if (r == ZEL_ERR_INVALID_PARAM && !m_strValueMessage.isEmpty()) {
            text = m_strValueMessage;
        } else if (r == ZEL_ERR_INVALID_PARAM && !m_strUnreadSource.isEmpty()) {
            text = gf_Str(QStringLiteral("CANNOTREADFILE"), QStringLiteral("Cannot read")) + QLatin1Char(' ')
                   + m_strUnreadSource;
        } else if (r != ZEL_ERR_USERSTOPMARK && !unlisted) {
            text = GetZelErrorSentence(r, m_nPartsMarked);
        }
        // A part cut short is told even after a Stop, which otherwise shows nothing.
        if (!m_strPartNote.isEmpty())
            text = text.isEmpty() ? m_strPartNote : text + QLatin1Char('\n') + m_strPartNote;
        if (!text.isEmpty() && m_pUi)
            m_pUi->ShowMessage(text, warn, type);
        if (r != ZEL_ERR_USERSTOPMARK)
            SetZelOutputBit(dev, cfg.nErrorOutBit, cfg.nErrorOutLow, false);
        JumpToBox();
    }
    SetZelOutputBit(dev, cfg.nBusyOutBit, cfg.nBusyOutLow, false);
    // The finish pulse tells the line that parts are done: for every run that marked some,
    // however it ended (a continuous run ends only by Stop), unless their values are unlisted.
    if (m_nPartsMarked > 0 && !m_bUnlisted && ZelBitUsable(cfg.nFinishOutBit)) {
        SetZelOutputBit(dev, cfg.nFinishOutBit, cfg.nFinishOutLow, true);
        if (m_pUi)
            m_pUi->Sleep(cfg.nFinishPulseMs);
        SetZelOutputBit(dev, cfg.nFinishOutBit, cfg.nFinishOutLow, false);
    }
    RefreshChangingEntities();
    if (cfg.nCmdFile)
        dev->ExecMarkCmdFile(0);
}

int CMarkRun::MarkDocument()
{
    if (m_nContinuous && !AxisUsable())
        return MarkByBoardCounter();
    Box2d area;
    if (!GetRunArea(area, true))
        return 0;
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    CFennix* dm = gf_GetFennix();

    // Whether the part was marked is settled once the run has ended (SettleParts).
    auto fail = [this](int code) {
        SetStatus("READY", "Ready");
        return code;
    };

    CTextSplitter splitter(dm);
    if (const int r = FindSplitTargets(splitter))
        return r;

    SetStatus("MARKING", "Marking...");
    StartMarksCounter();
    // The stop request is not cleared here: a Stop pressed since the run began still counts.
    if (const int r = dev->StartList(ZEL_LIST_MARK))
        return fail(r);
    if (m_pTotalClock)
        m_pTotalClock->Start();
    UpdateBarTotalTime();
    if (cfg.nStartDelay > 0 && !m_nAxisEnable)
        if (const int r = dev->listDelayTime(cfg.nStartDelay))
            return fail(r);

    for (;;) {
        OpenPart();
        // Entities with changing content (dynamic files) are brought up to date for each part.
        RefreshChangingEntities();
        m_dAxisPos = 0.0;
        if (AxisUsable())
            m_dAxisPos = dev->GetCoor(m_nAxis);
        if (m_pPartClock)
            m_pPartClock->Start();
        // A dynamic bitmap reads its file again for every part; one that cannot be read keeps
        // the last picture.
        // A changing text takes this part's value; one that cannot (a source unreadable, the
        // operator cancelling) stops the run before anything stale is marked.
        for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext())
            if (TakesPart(ent) && dev->IsEntWillChange(ent))
                if (const int r = TakePartValue(ent); r != 0 && dev->m_pValueFailed)
                    return fail(r);
        // Split texts hand their pieces on once this part's values are all taken.
        if (splitter.IsActive()) {
            if (!splitter.ApplyPart()) {
                m_strMissingSplitText = splitter.MissingName();
                return fail(ZEL_ERR_INVALID_PARAM);
            }
            dm->SetModifyFlag(1);
            dev->m_bDocChanged = 1;
        }
        MakePartTexts();
        if (const int r = RefuseOutsideField())
            return fail(r);
        // The parts before it are done; the status line keeps "Marking...", the message says why.
        if (const int r = PartAlreadyMarked(nullptr))
            return r;
        for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
            if (!TakesPart(ent))
                continue;
            if (!CTextSplitter::MarksSelf(ent)) {
                // Not marked, but its value is used all the same: exported, checked, stepped on.
                if (const int r = dev->MarkChangingText(ent, ZEL_MARK_NORMAL, [] { return 0; }))
                    return fail(r);
                continue;
            }
            if (AxisUsable() && !IsControlEntity(ent)) {
                const double target =
                    m_dBaseHeight - (m_dPartHeight + ent->GetZ() + m_dZAdjust) - m_dFocusLength;
                if (std::fabs(m_dAxisPos - target) > gf_MmToCfgUnit(AXIS_SAME_HEIGHT_MM)) {
                    if (const int r = dev->WaitForMarkFinish())
                        return fail(r);
                    if (const int r = dev->AxisMoveTo(m_nAxis, target, 0, 1))
                        return fail(r);
                    if (m_pOwner)
                        m_pOwner->ShowZ();
                    m_dAxisPos = target;
                    if (cfg.nStartDelay > 0) {
                        if (const int r = dev->StartList(ZEL_LIST_MARK))
                            return fail(r);
                        if (const int r = dev->listDelayTime(cfg.nStartDelay))
                            return fail(r);
                    }
                }
            }
            if (const int r = dev->MarkEntArray(ent, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr))
                return fail(r);
        }
        ClosePart();
        if (const int r = WriteMarksDone())
            return fail(r);
        double x = 0.0, y = 0.0;
        if (EndPoint(area, x, y)) {
            if (!dev->m_bNeedRunList)
                dev->StartList(ZEL_LIST_MARK);
            if (const int r = dev->listJumpTo(x, y, 0))
                return r;
        }
        if (cfg.nEndDelay > 0)
            if (const int r = dev->listDelayTime(cfg.nEndDelay))
                return r;
        if (const int r = dev->WaitForMarkFinish())
            return r;

        SyncParts();
        PartDone();

        if (m_nContinuous) {
            if (const int r = dev->StartList(ZEL_LIST_MARK))
                return fail(r);
            if (cfg.nStartDelay > 0)
                if (const int r = dev->listDelayTime(cfg.nStartDelay))
                    return fail(r);
            continue;
        }
        if (m_nPartCount < m_nTotalCount) {
            if (cfg.nOnePartPerStart)
                break;
            if (const int r = dev->StartList(ZEL_LIST_MARK))
                return fail(r);
            continue;
        }
        if (cfg.nCountReset) {
            m_nPartCount = 0;
            UpdateBarPartCount();
        }
        break;
    }
    SetStatus("READY", "Ready");
    return 0;
}

void CMarkRun::JumpToBox()
{
    CZelDev* dev = m_pZelDev;
    Box2d area;
    if (!dev || dev->m_cfg.nEndJumpMode == 0 || !GetRunArea(area, false))
        return;
    double x = 0.0, y = 0.0;
    if (!EndPoint(area, x, y))
        return;
    // A stopped run still parks the head.
    dev->m_nStopRequest = 0;
    if (dev->StartList(ZEL_LIST_IMMEDIATE) || dev->listJumpSpeed(dev->m_cfg.dRedSpeed)
        || dev->listJumpTo(x, y, 0))
        return;
    dev->WaitForMarkFinish();
}

void CMarkRun::RefreshChangingEntities()
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !m_pZelDev)
        return;
    for (CEntity* ent = dm->GetChildHead(); ent;) {
        // A refreshed entity may be replaced: its follower is taken first.
        CEntity* next = ent->GetNext();
        if (TakesPart(ent) && m_pZelDev->IsEntWillChange(ent))
            RefreshChangingEntity(ent);
        ent = next;
    }
}

void CMarkRun::RefreshChangingEntity(CEntity* ent)
{
    if (!ent)
        return;
    if ((ent->GetType() & 0xffff) == ENT_VECTORFILE) {
        ReReadVectorFile(ent);
        return;
    }
    if (CVarText* vt = gf_GetVarText(ent)) {
        // A variable text shows the value the next part marks. The run changes the text without
        // an undo step, so the document is only marked modified, and only when it shows another.
        if (vt->IsVariableText()) {
            const QString before = vt->GetCurString();
            vt->RebuildAllStrCurve(0, 0);
            if (vt->GetCurString() != before) {
                if (m_pZelDev)
                    m_pZelDev->NoteDocChanged(ent);
                if (CFennix* dm = gf_GetFennix())
                    dm->SetModifyFlag(1);
            }
        }
        return;
    }
    // Texts in containers at any depth (groups, combines, hatches).
    for (CEntity* c = ent->GetChildHead(); c;) {
        CEntity* next = c->GetNext();
        RefreshChangingEntity(c);
        c = next;
    }
    // Changed contours change the hatch lines.
    if ((ent->GetType() & 0xffff) == ENT_HATCH)
        static_cast<CEntHatchGroup*>(ent)->ReHatchFill();
}

int CMarkRun::TakePartValue(CEntity* ent)
{
    const int r = m_pZelDev->ChangeEnt(ent);
    // The text that could not take its value, wherever it stands in ent.
    const CVarText* vt = gf_GetVarText(m_pZelDev->m_pValueFailed);
    if (!vt || !vt->IsVariableText())
        return r;
    if (r != 0 && r != ZEL_ERR_USERSTOPMARK) {
        m_strValueMessage = vt->GetLastMessage();
        if (m_strValueMessage.isEmpty())
            m_strUnreadSource = vt->GetLastError();
    }
    return r;
}

int CMarkRun::RefuseOutsideField(bool flyByChar)
{
    // The board would refuse a position beyond its field only part-way through the part.
    const MarkedPlaces places = flyByChar ? FlyMarkedPlaces() : MarkedPlaces();
    m_strOutsideField = CheckPartField(m_pZelDev, m_nSelectOnly != 0, flyByChar ? &places : nullptr);
    return m_strOutsideField.isEmpty() ? 0 : ZEL_ERR_INVALID_PARAM;
}

void CMarkRun::ReReadVectorFile(CEntity* ent)
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !m_pZelDev || !m_pZelDev->IsEntWillChange(ent))
        return;
    // The file is read into a copy that replaces the entity as an undo step, so that steps
    // holding the old curves stay valid; an unchanged file changes nothing.
    std::unique_ptr<CEntity> copy(ent->GetTreeCopy());
    if (m_pZelDev->ChangeEnt(copy.get()) != ZEL_OK)
        return;
    CRecordWriter before, after;
    if (ent->Write(before) && copy->Write(after) && before.GetData() == after.GetData())
        return;
    dm->BeginUndo(gf_Str(QStringLiteral("VECTORFILE"), QStringLiteral("VectorFile")));
    if (ent->UD_Replace(copy.get()))
        copy.release();
    dm->UpdataBoundBox(0);
    dm->EndUndo();
}

void CMarkRun::ShowStopSignal(CZelDev* board)
{
    CZelDev* dev = board ? board : m_pZelDev;
    if (!dev)
        return;
    const unsigned short s = dev->GetStopSignal();
    const ZelCfg& cfg = dev->m_cfg;
    for (int n = 0; n < ZEL_INPUT_COUNT; ++n) {
        const unsigned short mask = static_cast<unsigned short>(1u << n);
        bool counts = false;
        if (cfg.wStopHighMask & mask)
            counts = (s & mask) != 0;
        else if (cfg.wStopLowMask & mask)
            counts = (s & mask) == 0;
        if (!counts)
            continue;
        QString name = cfg.strInputName[n].left(ZEL_INPUT_NAME_MAX);
        if (name.isEmpty())
            name = QStringLiteral("IN%1").arg(n);
        if (m_pUi)
            m_pUi->ShowMessage(name, gf_Str(QStringLiteral("STOPSIGNAL"), QStringLiteral("Stop signal")),
                               MB_OK | MB_ICONEXCLAMATION);
        return;
    }
}

// ---------------------------------------------------------------- red light

void CMarkRun::RunRedLight()
{
    m_nPartsMarked = 0;
    m_nResult = 0;
    CZelDev* dev = m_pZelDev;
    // A request left from an earlier preview must not turn this one into a mark.
    dev->m_wStatus &= static_cast<unsigned short>(~ZEL_STATUS_MARKREQUEST);
    for (;;) {
        const int r = ShowRedLight();
        m_nResult = r;
        if (r == ZEL_ERR_REDLIGHT_MARK) {
            m_nPreviewAskMark = 1;
        } else if (r != 0 && r != ZEL_ERR_USERSTOPMARK) {
            if (m_pUi)
                m_pUi->ShowMessage(GetZelErrorSentence(r),
                                   gf_Str(QStringLiteral("WARN"), QStringLiteral("Warn")),
                                   MB_OK | MB_ICONHAND);
            break;
        }
        if (!m_nTransformPending || m_bUserStop)
            break;
        ApplyTransform();
        m_nTransformPending = 0;
    }
    m_nTransformPending = 0;
    JumpToBox();
    if (!m_nMarkRequested && (dev->m_wStatus & ZEL_STATUS_MARKREQUEST))
        m_nMarkRequested = 1;
}

int CMarkRun::ShowRedLight()
{
    Box2d area;
    if (!GetRunArea(area, true))
        return 0;
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    CFennix* dm = gf_GetFennix();
    auto fail = [this](int code) {
        SetStatus("READY", "Ready");
        return code;
    };
    SetStatus("LIGHTING", "Lighting...");

    if (AxisUsable()) {
        m_dAxisPos = dev->GetCoor(m_nAxis);
        double z = 0.0;
        for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext())
            if (TakesPart(ent) && !IsControlEntity(ent)) {
                z = ent->GetZ();
                break;
            }
        const double target = m_dBaseHeight - (z + m_dPartHeight + m_dZAdjust) - m_dFocusLength;
        const int r = dev->AxisMoveTo(m_nAxis, target, 0, 1);
        if (m_pOwner)
            m_pOwner->ShowZ();
        if (r)
            return fail(r);
        m_dAxisPos = target;
    }

    // Each pass starts afresh after a key ended the last one, but never past the operator's Stop.
    dev->m_nStopRequest = m_bUserStop ? 1 : 0;
    dev->StartList(ZEL_LIST_LIGHT);
    if (const int r = dev->listJumpSpeed(cfg.dRedSpeed))
        return fail(r);
    if (const int r = dev->listMarkSpeed(cfg.dRedSpeed))
        return fail(r);
    if (const int r = dev->listLaserOnDelay(0))
        return fail(r);
    if (const int r = dev->listLaserOffDelay(0))
        return fail(r);
    if (const int r = dev->listPolygonDelay(0))
        return fail(r);

    // Nothing to trace: wait for the stop without burning the processor.
    auto idle = [dev, &fail]() {
        for (;;) {
            if (const int r = dev->CheckStop())
                return fail(r);
            QThread::msleep(IDLE_POLL_MS);
        }
    };

    if (cfg.nRedShowContour) {
        for (;;) {
            bool traced = false;
            for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
                if (const int r = dev->CheckStop())
                    return fail(r);
                if (ent->IsHide() || !TakesPart(ent))
                    continue;
                traced = true;
                if (const int r = dev->MarkEntArray(ent, ZEL_MARK_LIGHT_CONTOUR, 0.0, 0.0, nullptr))
                    return fail(r);
            }
            if (!traced)
                return idle();
        }
    }

    // Control steps only: the box is empty and has no corners to trace.
    if (!CEntity::IsBoxInRange(area))
        return idle();
    if (const double least = gf_MmToCfgUnit(RED_MIN_BOX_MM); area.Width() < least && area.Height() < least) {
        area.x2 = area.x1 + least;
        area.y2 = area.y1 + least;
    }
    auto cx = [&cfg](double x) { return x * cfg.dRedScaleX + cfg.dRedOffsetX; };
    auto cy = [&cfg](double y) { return y * cfg.dRedScaleY + cfg.dRedOffsetY; };
    const double corners[4][2] = {{cx(area.x2), cy(area.y1)},
                                  {cx(area.x2), cy(area.y2)},
                                  {cx(area.x1), cy(area.y2)},
                                  {cx(area.x1), cy(area.y1)}};
    for (;;)
        for (const auto& c : corners)
            if (const int r = dev->listJumpTo(c[0], c[1], 0))
                return fail(r);
}

bool CMarkRun::OnPreviewKey(int key)
{
    if (m_nMode != MODE_LIGHT || !m_pZelDev)
        return false;
    switch (key) {
    case KEY_LEFT: case KEY_RIGHT: case KEY_UP: case KEY_DOWN: case KEY_PRIOR: case KEY_NEXT:
        break;
    default:
        return false;
    }
    CFennix* dm = gf_GetFennix();
    if (!dm || !MayMoveEntities())
        return false;
    // The keys scale about the centre of what they move.
    bool movable = false;
    Box2d box;
    for (const CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext())
        if (TakesPart(ent) && IsMovable(ent)) {
            movable = true;
            box += ent->GetBox();
        }
    if (!movable)
        return false;
    const CTolvexCfg* appCfg = gf_GetCfg();
    const double d = appCfg ? appCfg->m_dNudgeDist : 1.0;
    const Pt2d c = box.GetCenterPt();
    // Moves and scales each get their own kind, so shapes that keep parameters scale too.
    switch (key) {
    case KEY_LEFT: m_transform.Move(-d, 0.0); m_nTransformKind = TRANS_MOVE; break;
    case KEY_RIGHT: m_transform.Move(d, 0.0); m_nTransformKind = TRANS_MOVE; break;
    case KEY_UP: m_transform.Move(0.0, d); m_nTransformKind = TRANS_MOVE; break;
    case KEY_DOWN: m_transform.Move(0.0, -d); m_nTransformKind = TRANS_MOVE; break;
    case KEY_PRIOR: m_transform.Scale(c.x, c.y, 1.1, 1.1); m_nTransformKind = TRANS_SCALE; break;
    default: m_transform.Scale(c.x, c.y, 0.90909, 0.90909); m_nTransformKind = TRANS_SCALE; break;
    }
    m_nTransformPending = 1;
    m_pZelDev->m_nStopRequest = 1;
    return true;
}

void CMarkRun::ApplyTransform()
{
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    dm->BeginPick();
    dm->BeginUndo(gf_Str(QStringLiteral("PICK_MOVE"), QStringLiteral("Pick move")));
    for (CEntity* ent = dm->GetChildHead(); ent;) {
        if (!TakesPart(ent) || !IsMovable(ent)) {
            ent = ent->GetNext();
            continue;
        }
        const bool picked = ent->IsPicked();
        if (picked)
            dm->PickEntity(ent, 0);
        CEntity* copy = ent->GetTreeCopy();
        const bool ok = copy && copy->Transform(m_transform, m_nTransformKind);
        if (ok)
            copy->UpdateBox(UPDATEBOX_TREE);
        if (!ok || !ent->UD_Replace(copy)) {
            delete copy;
            if (picked)
                dm->PickEntity(ent, 1);
            ent = ent->GetNext();
            continue;
        }
        copy->Pick(0);
        if (picked)
            dm->PickEntity(copy, 1);
        ent = copy->GetNext();
    }
    dm->UpdataBoundBox(0);
    dm->UpdatePickBox();
    dm->EndUndo();
    dm->EndPick();
    if (m_pUi)
        m_pUi->InvalidateView();
}
