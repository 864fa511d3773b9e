#include "plugins/halotype/RingMark.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/text/SuperTextSplit.h"
#include "platform/fennix/text/TextSplit.h"
#include "platform/fennix/text/VarText.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Pt2d.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/MarkMutex.h"
#include "platform/zel1/PartDocSave.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/StartMarkDlg.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelOutput.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingKeys.h"
#include "plugins/halotype/RingLight.h"
#include "plugins/halotype/RingParam.h"
#include "plugins/halotype/RingPoll.h"
#include "plugins/halotype/RingScan.h"
#include "plugins/halotype/RingUi.h"

#include <QWidget>

#include <utility>

namespace {

// The factor the ring angle has always been turned to radians with.
constexpr double RING_DEG_TO_RAD = 0.017453292519944444;
// The end jump's speed, and how far below its height Refresh first takes the Z axis so that the
// last stretch runs upwards: fixed on the machine, so the same in either unit.
constexpr double END_JUMP_SPEED_MM = 1000.0;
constexpr double Z_PLAY_MM = 1.0;

// The board's error output is on while a failure is told: a line the ring serves reads it as
// the run's result. A Stop is no failure.
class CErrorOutput
{
public:
    CErrorOutput(CZelDev* dev, bool failure) : m_pDev(failure ? dev : nullptr) { Set(true); }
    ~CErrorOutput() { Set(false); }
    CErrorOutput(const CErrorOutput&) = delete;
    CErrorOutput& operator=(const CErrorOutput&) = delete;

private:
    void Set(bool on)
    {
        if (m_pDev)
            SetZelOutputBit(m_pDev, m_pDev->m_cfg.nErrorOutBit, m_pDev->m_cfg.nErrorOutLow, on);
    }
    CZelDev* m_pDev;
};

QString ClockText(const CMakeClock& clock)
{
    int h = 0, m = 0, s = 0, ms = 0;
    clock.GetUseTime(h, m, s, ms);
    return FormatRingTime(h, m, s, ms);
}

} // namespace

void gf_CalcRingPoint(double D, double H, double L, double angle, bool reversed, int rotationDirection,
                      double& x, double& y)
{
    const double s = reversed ? -1.0 : 1.0;
    double v[2] = {H * 0.5 + L, s * D * 0.5};
    if (rotationDirection)
        v[1] = -v[1];
    VectorRotate_2D(v, angle);
    x = v[0];
    y = v[1];
}

CRingMark::CRingMark(CZelDev* dev, CRingUi* ui, CRingParam* param)
    : m_pDev(dev), m_pUi(ui), m_pParam(param)
{
    m_axes.m_pDev = dev;
    m_axes.m_pUi = ui;
    m_axes.DeriveRoles();
    m_pLight = std::make_unique<CRingLight>(*this);
    m_pKeys = std::make_unique<CRingKeys>(*this);
    m_pScan = std::make_unique<CRingScan>(*this);
}

CRingMark::~CRingMark() = default;

void CRingMark::SetDev(CZelDev* dev)
{
    m_pDev = dev;
    m_axes.m_pDev = dev;
    m_axes.DeriveRoles();
}

void CRingMark::ShowStatus(const QString& text)
{
    if (m_pUi)
        m_pUi->SetText(IDC_RING_STATUS, text);
}

void CRingMark::ShowTotalTime()
{
    if (m_pUi && m_totalClock.IsStarted())
        m_pUi->SetText(IDC_RING_TOTALTIME, ClockText(m_totalClock));
}

void CRingMark::ShowPartTime()
{
    if (m_pUi && m_partClock.IsStarted())
        m_pUi->SetText(IDC_RING_PARTTIME, ClockText(m_partClock));
}

void CRingMark::ReportBoardCode(int code, const QString& note)
{
    const CErrorOutput error(m_pDev, code != ZEL_ERR_USERSTOPMARK);
    QString text;
    unsigned type = MB_OK;
    if (code == ZEL_ERR_STOPSIGNAL) {
        ShowStopSignal();
    } else if (code == ZEL_ERR_USERSTOPMARK2) {
        if (m_pUi)
            m_pUi->ApplyBoardSetup();
    } else if (code == ZEL_ERR_USERSTOPMARK && !m_pDev->m_strAlreadyMarked.isEmpty()) {
        text = m_pDev->m_strAlreadyMarked + QLatin1Char('\n') + gf_RingStr("ISALREADYMARKED", "is already marked!");
        if (const QString why = gf_RefusedValueNote(gf_GetFennix(), m_pDev->m_strAlreadyMarked); !why.isEmpty())
            text += QLatin1Char('\n') + why;
    } else if (code == ZEL_ERR_INVALID_PARAM && !m_pDev->m_strExportFailed.isEmpty()) {
        text = gf_RingStr("EXPORTFAILED", "The marked values cannot be written to %1, so the run stops: without that "
                                          "file a value could be marked twice.")
                   .arg(m_pDev->m_strExportFailed);
        type |= MB_ICONHAND;
    } else if (code == ZEL_ERR_INVALID_PARAM && !m_strUnlisted.isEmpty()) {
        text = m_strUnlisted;
        type |= MB_ICONHAND;
    } else if (code != ZEL_ERR_USERSTOPMARK) {
        text = GetRingErrorText(code);
    }
    // A ring cut short is told even after a Stop, which otherwise shows nothing.
    if (!note.isEmpty())
        text = text.isEmpty() ? note : text + QLatin1Char('\n') + note;
    if (!text.isEmpty() && m_pUi)
        m_pUi->Box(text, QString(), type);
}

void CRingMark::ShowStopSignal()
{
    if (!m_pDev || !m_pUi)
        return;
    const unsigned short s = m_pDev->GetStopSignal();
    const ZelCfg& cfg = m_pDev->m_cfg;
    for (int n = 0; n < ZEL_INPUT_COUNT; ++n) {
        const unsigned short mask = static_cast<unsigned short>(1u << n);
        const bool fires = (cfg.wStopHighMask & mask) ? (s & mask) != 0
                                                      : ((cfg.wStopLowMask & mask) && !(s & mask));
        if (!fires)
            continue;
        // An input without a name is still named, as on the mark bar: the run did stop.
        QString name = cfg.strInputName[n].left(ZEL_INPUT_NAME_MAX);
        if (name.isEmpty())
            name = QStringLiteral("IN%1").arg(n);
        m_pUi->Box(name, gf_RingStr("STOPSIGNAL", "Stop signal"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
}

// ---------------------------------------------------------------- the run

bool CRingMark::LockMarkMutex()
{
    CMarkMutex* mutex = gf_GetMarkMutex();
    if (!mutex) {
        m_pOwnMutex = std::make_unique<CMarkMutex>();
        mutex = m_pOwnMutex.get();
        gf_SetMarkMutex(mutex);
    }
    if (mutex->TryLock())
        return true;
    if (mutex->IsBroken()) {
        if (m_pUi)
            m_pUi->Box(gf_RingStr("ERR_MARKLOCK", "Cannot open the marking lock") + QStringLiteral("\n")
                           + mutex->GetPath(),
                       QString(), MB_OK | MB_ICONHAND);
        return false;
    }
    return m_pUi && m_pUi->WaitMarkMutex(mutex) && mutex->IsLocked();
}

void CRingMark::UnlockMarkMutex()
{
    if (CMarkMutex* mutex = gf_GetMarkMutex())
        mutex->Unlock();
    // A mutex this run published must not outlive it in the registry.
    if (m_pOwnMutex && gf_GetMarkMutex() == m_pOwnMutex.get()) {
        gf_SetMarkMutex(nullptr);
        m_pOwnMutex.reset();
    }
}

void CRingMark::OnMark()
{
    if (!m_pDev || m_bBusy || !gf_HasRight(QUser::WORD_MARK))
        return;
    if (!m_axes.RequireRotaryAxis())
        return;
    if (m_axes.HomingPrompt(m_axes.m_nRotaryAxis, 0) == CRingAxes::HOME_ENDED)
        return;
    ZelCfg& zc = m_pDev->m_cfg;
    if (zc.nConfirmMark
        && gf_StartMarkDlg(gf_RingStr("ISREALYMARK", "Is Realy start marking?"), gf_RingStr("PROMPT", "Prompt"),
                           m_pDev->GetOwen())
               == IDCANCEL)
        return;
    // Busy from the question on, also while the lock is awaited: no key or input starts a
    // second run meanwhile.
    m_bBusy = 1;
    // The ring holds the document's letters: a changed file is kept or left, not opened here.
    // Asked before the command file, whose after-run call then follows on every way out.
    CJobLock job;
    const auto box = [this](const QString& text, unsigned type) {
        return m_pUi ? m_pUi->Box(text, QString(), type) : IDCANCEL;
    };
    gf_FollowDocumentFile();
    if (!gf_TakeJob(job, gf_GetCurFileName(), box, false) || (zc.nCmdFile && m_pDev->ExecMarkCmdFile(1))) {
        m_bBusy = 0;
        return;
    }
    const auto cmdFileAfterRun = [&] {
        if (zc.nCmdFile)
            m_pDev->ExecMarkCmdFile(0);
    };
    const CTolvexCfg* appCfg = gf_GetCfg();
    const bool useMutex = appCfg && appCfg->m_bMarkMutex;
    if (useMutex && !LockMarkMutex()) {
        cmdFileAfterRun();
        m_bBusy = 0;
        return;
    }
    SetZelOutputBit(m_pDev, zc.nBusyOutBit, zc.nBusyOutLow, true);
    if (const QString note = m_record.SettleAndBegin(gf_GetFennix(), gf_GetCurFileName(), zc.nSaveEachPart);
        !note.isEmpty() && m_pUi)
        m_pUi->Box(note, gf_RingStr("WARN", "Warn"), MB_OK | MB_ICONHAND);
    const int marked = MarkRing();
    // Every ring of the run is settled: marked whole, or cut short and its values given back.
    m_record.End();
    // Both name the document's texts, which may go once the ring is done.
    m_pSplitter.reset();
    m_part.Clear();
    JumpToBox();
    if (marked > 0)
        zc.nTotalMarked += marked;
    SetZelOutputBit(m_pDev, zc.nBusyOutBit, zc.nBusyOutLow, false);
    // Rings whose values the export file does not hold are no good parts to the line.
    if (marked > 0 && m_strUnlisted.isEmpty() && ZelBitUsable(zc.nFinishOutBit)) {
        SetZelOutputBit(m_pDev, zc.nFinishOutBit, zc.nFinishOutLow, true);
        if (m_pUi && zc.nFinishPulseMs > 0)
            m_pUi->Sleep(zc.nFinishPulseMs);
        SetZelOutputBit(m_pDev, zc.nFinishOutBit, zc.nFinishOutLow, false);
    }
    if (useMutex)
        UnlockMarkMutex();
    ShowStatus(gf_RingStr("READY", "Ready"));
    cmdFileAfterRun();
    if (CFennix* dm = gf_GetFennix()) {
        dm->BeginPick();
        dm->EndPick();
    }
    // The view shows a cached picture: the texts the ring moved on are drawn anew.
    if (CDrawDC* dc = gf_GetDrawDC())
        dc->Invalidate();
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
    if (m_pDev->m_bDocChanged && gf_GetUndoMgr()) {
        // The texts changed in place, outside the undo history: the document is to be saved,
        // and no step kept over the run may give used values back.
        if (CFennix* dm = gf_GetFennix())
            dm->SetModifyFlag(1);
        m_pDev->m_bDocChanged = 0;
        gf_GetUndoMgr()->Destory();
    }
    m_bBusy = 0;
}

int CRingMark::MarkRing()
{
    if (m_pUi)
        m_pUi->UpdateData(true);
    const QString noEntity = gf_RingStr("MARKSTR_NOENTITY", "No data available. Check whether the file was loaded");
    if (m_listLetters.empty()) {
        if (m_pUi)
            m_pUi->Box(noEntity, QString(), MB_OK);
        return 0;
    }
    m_bBusy = 1;
    if (!m_pDev->CheckLaserState(1)) {
        if (m_pUi)
            m_pUi->Box(gf_RingStr("LASERNOTREADY", "Laser is not ready!"), QString(), MB_OK | MB_ICONEXCLAMATION);
        m_bBusy = 0;
        return 0;
    }
    // A name no text has stops the ring before any value is used.
    m_pSplitter = std::make_unique<CTextSplitter>(gf_GetFennix());
    if (m_pSplitter->IsActive() && !m_pSplitter->CheckTargets()) {
        ReportMissingSplitText(m_pSplitter->MissingName());
        m_bBusy = 0;
        return 0;
    }
    m_pDev->m_nStopRequest = 0;
    m_pDev->m_strAlreadyMarked.clear();
    m_pDev->m_strExportFailed.clear();
    m_strUnlisted.clear();
    ShowStatus(gf_RingStr("MARKING", "Marking..."));
    m_totalClock.Start();
    ShowTotalTime();
    m_axes.TakeStartCoordinates();
    m_axes.ShowAxisPositions();

    const ZelCfg& zc = m_pDev->m_cfg;
    int marked = 0;
    for (;;) {
        m_partClock.Start();
        m_part.Clear();
        if (BuildLetterList(1) != ZEL_OK) {
            // The variable texts could not all move on: this part is not marked half-updated. The
            // letters stand as the document does, so the next Mark takes the part again.
            BuildLetterList(0);
            m_bBusy = 0;
            return marked;
        }
        if (m_listLetters.empty()) {
            if (m_pUi)
                m_pUi->Box(noEntity, QString(), MB_OK);
            ShowStatus(gf_RingStr("READY", "Ready"));
            m_bBusy = 0;
            return marked;
        }
        // No value of the ring may be marked already; its letters are copies and count as none.
        for (CEntity* ent : m_partEnts)
            m_part.Add(ent);
        QString already;
        int r = m_part.CheckExports({}, already, m_pDev->m_strExportFailed);
        if (r == ZEL_OK && !m_record.Sent(m_part, RingValues())) {
            // Unrecorded, the ring's values could be marked again after a death.
            ReportRecordRefused();
            ShowStatus(gf_RingStr("READY", "Ready"));
            m_bBusy = 0;
            return marked;
        }
        if (r) {
            m_pDev->m_strAlreadyMarked = already;
            ReportBoardCode(r);
            ShowStatus(gf_RingStr("READY", "Ready"));
            m_bBusy = 0;
            return marked;
        }
        for (const auto& letter : m_listLetters) {
            if (!letter)
                break;
            if (const int r = MarkLetter(letter.get(), 0)) {
                // Nothing of the ring is used or listed: it is marked again whole.
                ReportBoardCode(r, CutRingNote(marked + 1));
                ShowStatus(gf_RingStr("READY", "Ready"));
                m_bBusy = 0;
                return marked;
            }
        }
        const bool listed = UsePartValues();
        ++marked;
        ++m_nPart;
        if (m_pUi)
            m_pUi->UpdateData(false);
        ShowPartTime();
        ShowTotalTime();
        SaveAfterRing();
        // Marked, but the file that guards against marking its values twice does not say so.
        if (!listed)
            break;
        if (m_nPart >= m_nTotalPart) {
            if (zc.nCountReset) {
                m_nPart = 0;
                if (m_pUi)
                    m_pUi->UpdateData(false);
            }
            break;
        }
        if (zc.nOnePartPerStart)
            break;
    }
    if (m_axes.MoveRotaryAxis(m_axes.m_dRotaryStart, 1) == ZEL_OK)
        m_axes.MoveAxis1(m_axes.m_dAxis1Start, 1);
    if (!m_strUnlisted.isEmpty())
        ReportBoardCode(ZEL_ERR_INVALID_PARAM);
    ShowTotalTime();
    ShowStatus(gf_RingStr("READY", "Ready"));
    m_bBusy = 0;
    return marked;
}

int CRingMark::MarkLetter(const CEntity* letter, int light)
{
    if (!m_pDev || !letter)
        return ZEL_OK;
    const Pt2d c = letter->GetBox().GetCenterPt();
    if (const int r = m_axes.MoveZAxis(m_axes.m_dZStart + letter->GetZ(), 0))
        return r;
    if (const int r = m_axes.MoveRotaryAxis(m_axes.m_dRotaryStart - c.x, 0))
        return r;
    if (m_pDev->m_nStopRequest.load() == 1)
        return ZEL_ERR_USERSTOPMARK;
    m_bBusy = 1;
    m_pDev->m_nStopRequest = 0;
    const int r = WriteLetter(letter, light, c);
    // A list opened on a board that still holds commands follows them: what a failed letter
    // queued must not lead the next letter or run.
    if (r)
        m_pDev->StopExecute();
    return r;
}

int CRingMark::WriteLetter(const CEntity* letter, int light, const Pt2d& c)
{
    const ZelCfg& zc = m_pDev->m_cfg;
    if (light) {
        ShowStatus(gf_RingStr("LIGHTING", "Lighting..."));
        int r = m_pDev->StartList(ZEL_LIST_LIGHT);
        if (!r)
            r = m_pDev->listJumpSpeed(zc.dRedSpeed);
        if (!r)
            r = m_pDev->listMarkSpeed(zc.dRedSpeed);
        if (!r)
            r = m_pDev->listLaserOnDelay(0);
        if (!r)
            r = m_pDev->listLaserOffDelay(0);
        if (!r)
            r = m_pDev->listPolygonDelay(0);
        while (!r)
            r = m_pDev->MarkEnt(letter, ZEL_MARK_LIGHT_BOX, -c.x, m_dLetterOffset, nullptr);
        return r;
    }
    ShowStatus(gf_RingStr("MARKING", "Marking..."));
    if (const int r = m_pDev->StartList(ZEL_LIST_MARK))
        return r;
    if (zc.nStartDelay > 0)
        if (const int r = m_pDev->listDelayTime(zc.nStartDelay))
            return r;
    if (const int r = m_pDev->MarkEnt(letter, ZEL_MARK_NORMAL1, -c.x, m_dLetterOffset, nullptr))
        return r;
    if (zc.nEndDelay > 0)
        if (const int r = m_pDev->listDelayTime(zc.nEndDelay))
            return r;
    return m_pDev->WaitForMarkFinish();
}

void CRingMark::JumpToBox()
{
    if (!m_pDev)
        return;
    const int mode = m_pDev->m_cfg.nEndJumpMode;
    if (mode == 0)
        return;
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return;
    Box2d box;
    if (m_bSelectedOnly) {
        if (dm->GetPickCount() <= 0)
            return;
        box = dm->GetPickBox();
    } else {
        if (dm->GetChildCnt() <= 0)
            return;
        dm->UpdataBoundBox(0);
        box = dm->GetBox();
    }
    Pt2d p(0.0, 0.0);
    switch (mode) {
    case 2: p = Pt2d(box.x1, box.y2); break;
    case 3: p = Pt2d(box.x2, box.y2); break;
    case 4: p = Pt2d(box.x2, box.y1); break;
    case 5: p = Pt2d(box.x1, box.y1); break;
    default: break;
    }
    m_bBusy = 1;
    m_pDev->m_nStopRequest = 0;
    m_pDev->StartList(ZEL_LIST_JUMP);
    if (!m_pDev->listJumpSpeed(gf_MmToCfgUnit(END_JUMP_SPEED_MM)) && !m_pDev->listJumpTo(p.x, p.y, 0))
        m_pDev->WaitForMarkFinish();
    else
        m_pDev->StopExecute();   // the speed must not stay queued for the next list
    m_bBusy = 0;
}

// ---------------------------------------------------------------- letters and ring

int CRingMark::BuildLetterList(int change)
{
    m_listLetters.clear();
    m_partEnts.clear();
    CFennix* dm = gf_GetFennix();
    if (!dm)
        return ZEL_OK;
    std::vector<CEntity*> ents;
    for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext())
        if (!m_bSelectedOnly || ent->IsPicked())
            ents.push_back(ent);
    if (change) {
        m_partEnts = ents;
        if (const int r = TakePartValues())
            return r;
    }
    for (CEntity* ent : ents) {
        const int type = ent->GetType() & 0xffff;
        if (!CTextSplitter::MarksSelf(ent)) {
            // Not marked, but its value is used all the same (the part's texts hold it).
            continue;
        } else if (type == ENT_SUPERTEXT) {
            gf_SplitSuperTextToChar(static_cast<const CEntSuperText*>(ent), m_listLetters);
            SortLettersByX(m_listLetters);
        } else if (type == ENT_TIMER || type == ENT_INPUT || type == ENT_OUTPUT) {
            continue;
        } else {
            m_listLetters.emplace_back(ent->GetTreeCopy());
        }
    }
    return ZEL_OK;
}

int CRingMark::TakePartValues()
{
    auto fail = [this](int r) {
        ShowStatus(gf_RingStr("READY", "Ready"));
        m_bBusy = 0;
        return r;
    };
    for (CEntity* ent : m_partEnts)
        if (m_pDev && m_pDev->IsEntWillChange(ent))
            if (const int r = m_pDev->ChangeEnt(ent)) {
                ReportBoardCode(r);
                return fail(r);
            }
    // Split texts hand their pieces on once the part's values are all taken, before any letter
    // is made of the texts that take them.
    if (m_pSplitter && m_pSplitter->IsActive()) {
        if (!m_pSplitter->ApplyPart()) {
            ReportMissingSplitText(m_pSplitter->MissingName());
            return fail(ZEL_ERR_INVALID_PARAM);
        }
        if (m_pDev)
            m_pDev->m_bDocChanged = 1;
    }
    return ZEL_OK;
}

void CRingMark::ReportRecordRefused()
{
    const CErrorOutput error(m_pDev, true);
    if (m_pUi)
        m_pUi->Box(m_record.CannotWriteText(), QString(), MB_OK | MB_ICONHAND);
}

void CRingMark::ReportMissingSplitText(const QString& name)
{
    const CErrorOutput error(m_pDev, true);
    if (m_pUi)
        m_pUi->Box(gf_RingStr("SPLITTEXTMISSING", "No text entity has the name the split text gives:")
                       + QLatin1Char(' ') + name,
                   QString(), MB_OK | MB_ICONHAND);
}

QString CRingMark::RingValues() const
{
    QStringList values;
    for (const CPartTexts::Text& t : m_part.Texts()) {
        QString v = t.values.join(QStringLiteral(", "));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        values << (t.ent->GetName().isEmpty() ? v : QStringLiteral("%1 \"%2\"").arg(t.ent->GetName(), v));
    }
    return values.join(QStringLiteral(", "));
}

QString CRingMark::CutRingNote(int part) const
{
    const QString values = RingValues();
    if (values.isEmpty())
        return QString();
    return gf_RingStr("MARKSTR_PARTCUT", "Part %1 of this run was cut short: not all of its marks were done, so it "
                                         "counts as not marked. Its values will be marked again: %2")
        .arg(part)
        .arg(values);
}

bool CRingMark::UsePartValues()
{
    // The letters are copies: what they marked, the document's texts must step past.
    m_part.UseAll(*m_pDev);
    for (const CPartTexts::Text& t : m_part.Texts()) {
        // The document shows the value the next ring marks.
        gf_GetVarText(t.ent)->RebuildAllStrCurve(0, 0);
        t.ent->UpdateBox(UPDATEBOX_UP);
    }
    // Marked whole: the export files list the ring's values.
    const QStringList failed = m_part.WriteExports();
    // After the export files: a death before this lists the ring's values once on settling.
    m_record.Marked(m_part.Recorded());
    if (failed.isEmpty())
        return true;
    m_strUnlisted = gf_RingStr("MARKSTR_UNLISTED", "The values %1 were marked but cannot be written to %2.")
                        .arg(RingValues(), failed.join(QStringLiteral(", ")));
    return false;
}

void CRingMark::SaveAfterRing()
{
    const QString path = gf_PartSavePath(m_pDev);
    if (path.isEmpty())
        return;
    if (gf_SaveDocAfterPart(path) == TLXF_OK) {
        m_strSaveFailed.clear();
        return;
    }
    // Told once until a save works again: a box at every ring would hold the line up.
    if (m_strSaveFailed == path)
        return;
    m_strSaveFailed = path;
    if (m_pUi)
        m_pUi->Box(gf_RingStr("ERR_SAVEFILE", "Save File Error") + QLatin1Char('\n') + path, QString(),
                   MB_OK | MB_ICONEXCLAMATION);
}

void CRingMark::SortLettersByX(LetterList& list)
{
    if (list.size() < 2)
        return;
    LetterList entries = std::move(list);
    list.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        std::unique_ptr<CEntity> taken = std::move(entries[i]);
        double key = taken->GetBox().x1;
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j] && entries[j]->GetBox().x1 < key) {
                std::swap(taken, entries[j]);
                key = taken->GetBox().x1;
            }
        }
        list.push_back(std::move(taken));
    }
}

void CRingMark::OnMarkSelected()
{
    if (m_bBusy)
        return;
    if (m_pUi)
        m_pUi->UpdateData(true);
    BuildLetterList(0);
}

void CRingMark::CalcRingPoint(double D, double H, double L, double angle, double& x, double& y) const
{
    const int a = m_axes.m_nRotaryAxis;
    const bool reversed = !m_pDev || !m_axes.IsValidAxis(a) || m_pDev->m_cfg.axis[a].nDir;
    gf_CalcRingPoint(D, H, L, angle, reversed, m_axes.m_nRotationDirection, x, y);
}

void CRingMark::OnRefresh()
{
    if (m_bBusy || !m_pParam)
        return;
    double x = 0.0, y = 0.0;
    CalcRingPoint(m_pParam->m_dRingDiameter, m_pParam->m_dRingHeight, m_pParam->m_dRingL,
                  m_pParam->m_dRingAngle * RING_DEG_TO_RAD, x, y);
    m_dLetterOffset = m_pParam->m_dRingL - x;
    if (m_pUi)
        m_pUi->SaveRingParam();
    const int z = m_axes.m_nZAxis;
    if (!m_pDev || !m_axes.IsValidAxis(z))
        return;
    if (m_axes.HomingPrompt(z, 1) == CRingAxes::HOME_ENDED)
        return;
    m_pDev->UpdateCurAxisCoor(z);
    const double target = m_pDev->m_cfg.axis[z].dRefCoor - y;
    // The last stretch always runs upwards, so the gear's play is taken up the same way.
    if (target < m_pDev->m_dCurCoor[z])
        m_pDev->AxisMoveTo(z, target - gf_MmToCfgUnit(Z_PLAY_MM), 0, 1);
    m_pDev->AxisMoveTo(z, target, 0, 1);
    m_axes.ShowAxisPositions();
}

void CRingMark::OnSetAsStd()
{
    if (!m_pParam)
        return;
    m_pParam->m_dStdRingDiameter = m_pParam->m_dRingDiameter;
    m_pParam->m_dStdRingHeight = m_pParam->m_dRingHeight;
    m_pParam->m_dStdRingL = m_pParam->m_dRingL;
    m_pParam->m_dStdRingAngle = m_pParam->m_dRingAngle;
    m_dLetterOffset = 0.0;
    if (m_pUi)
        m_pUi->SaveRingParam();
}
