// Production runs of CMarkRun. First the life of a part, the same for every kind of run, from
// its values to the board's word that it was marked whole or the values given back; then the
// runs: parts on a moving line started by the start input, continuous runs counted by the
// board, and fly runs on the encoder.

#include "marking/FlyOrder.h"
#include "marking/MarkOwner.h"
#include "marking/MarkRun.h"
#include "marking/MarkRunUi.h"
#include "platform/fennix/text/TextSplit.h"
#include "platform/fennix/fill/CurveComb.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkPen.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/VarText.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectObject.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/MakeClock.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/ZelDev.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Parts written ahead of the board: of a run whose parts hold no values, as many as the board
// takes; with values, a few more than the one it marks, enough to keep it marking while the
// host writes the next (a host writes a part far faster than the board marks it). Every part
// ahead is one whose values a crash leaves untold, so no more than that.
constexpr int LOOK_AHEAD_PARTS = 256;
constexpr int LOOK_AHEAD_VALUE_PARTS = 3;
// Longer values of a part are cut in what the operator reads.
constexpr int MAX_SHOWN_CHARS = 60;
constexpr int ZEL_ERR_FLYTEXTLONG = 200;
// The fly offset switch moves the part's first jump by this much in x and y, in either unit.
constexpr double FLY_OFFSET_MM = 1.0;

bool IsControlType(int type)
{
    return type == ENT_TIMER || type == ENT_OUTPUT || type == ENT_INPUT || type == ENT_FLYMOVEDIST;
}

// One fly list's set, in marking order unless each group keeps its own.
void FinishPartCurves(CPartCombine& comb, const ZelCfg& cfg)
{
    comb.UpdateBox(UPDATEBOX_SELF);
    if (!cfg.nFlyKeepGroups)
        OrderCombine(&comb, cfg.nFlyDirection);
}

// While the host waits on the board (for room in a short list above all), follow reads the
// parts the board has done, so the counts follow the board and are right when it is lost. The
// hook goes when the scope ends; follow never runs inside itself.
class FollowBoardScope
{
public:
    FollowBoardScope(CZelDev* dev, const std::function<void()>& follow) : m_pDev(dev)
    {
        dev->SetWaitHook([this, follow] {
            if (m_bBusy)
                return;
            m_bBusy = true;
            follow();
            m_bBusy = false;
        });
    }
    ~FollowBoardScope() { m_pDev->SetWaitHook(nullptr); }
    FollowBoardScope(const FollowBoardScope&) = delete;
    FollowBoardScope& operator=(const FollowBoardScope&) = delete;

private:
    CZelDev* m_pDev;
    bool m_bBusy = false;
};

}

// ---------------------------------------------------------------- the life of a part
//
// Every kind of run writes its parts through the same steps, told here in their order:
//  1. TakePartValues: every value of the part is taken and its texts listed (m_part, the
//     document's own texts; copies made to mark it never count).
//  2. PartAlreadyMarked: no value of it may be in an export file or in a part written ahead.
//     Runs the board counts ahead do both steps in TakeCheckedPart. Then the part is recorded
//     on disk as sent (RecordSent), before the board has any of it.
//  3. OpenPart; the part's entities are written, each using the values of the texts it holds
//     (the board's marks for what it is handed, UsePart for what the run copied).
//  4. ClosePart: every text of the part has used its values; the ledger owns the list now.
//     WriteMarksDone lets the board count the part once its marks are done.
//  5. SyncParts, while the run goes on: parts the board has marked whole leave the ledger and
//     their values go into the export files (ListMarked) and the record on disk notes them
//     marked, where the count moves (PartDone, PartsSeen) and the save after each part saves.
//  6. SettleParts, once the run has ended: the parts not marked whole give their values back,
//     latest first; a board that cannot tell keeps them used and listed. The record goes; one
//     left by a program that died is settled at the next start as a lost board's.

int CMarkRun::FindSplitTargets(CTextSplitter& splitter)
{
    if (!splitter.IsActive() || splitter.CheckTargets())
        return 0;
    m_strMissingSplitText = splitter.MissingName();
    return ZEL_ERR_INVALID_PARAM;
}

int CMarkRun::TakePartValues(CTextSplitter& splitter, CEntity** failed, bool flyByChar)
{
    *failed = nullptr;
    CFennix* dm = gf_GetFennix();
    for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext())
        if (TakesPart(ent) && m_pZelDev->IsEntWillChange(ent))
            if (const int r = TakePartValue(ent)) {
                *failed = ent;
                return r;
            }
    if (splitter.IsActive()) {
        if (!splitter.ApplyPart()) {
            m_strMissingSplitText = splitter.MissingName();
            return ZEL_ERR_INVALID_PARAM;
        }
        dm->SetModifyFlag(1);
        m_pZelDev->m_bDocChanged = 1;
    }
    MakePartTexts();
    return RefuseOutsideField(flyByChar);
}

void CMarkRun::MakePartTexts()
{
    m_part.Clear();
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext())
        if (TakesPart(ent))
            m_part.Add(ent);
    m_bPartValues = m_bPartValues || !m_part.IsEmpty();
}

QString CMarkRun::AlreadyMarkedText(const QString& value)
{
    QString text = value + QLatin1Char('\n') + gf_Str(QStringLiteral("ISALREADYMARKED"), QStringLiteral("is already marked!"));
    if (const QString why = gf_RefusedValueNote(gf_GetFennix(), value); !why.isEmpty())
        text += QLatin1Char('\n') + why;
    return text;
}

int CMarkRun::PartAlreadyMarked(CEntity* comb, PartCount* ahead)
{
    CZelDev* dev = m_pZelDev;
    const std::vector<CPartTexts*> pending = m_ledger.Ahead();
    QString value;
    const int r = m_part.CheckExports({pending.begin(), pending.end()}, value, dev->m_strExportFailed);
    if (r == 0)
        return RecordSent(comb);
    // Nothing of the part was written: it takes no value.
    if (comb)
        comb->DestroyAllChild();
    m_part.Clear();
    if (r != ZEL_ERR_USERSTOPMARK)
        return r;
    // Told here, once, after the parts before it.
    int finished = 0;
    if (ahead)
        finished = FinishPartsAhead(*ahead);
    else
        dev->StopExecute();
    if (m_pUi)
        m_pUi->ShowMessage(AlreadyMarkedText(value), QString(), MB_OK);
    return finished ? finished : ZEL_ERR_USERSTOPMARK;
}

namespace {

using PartText = CPartTexts::Text;

// The values a part marks, as the operator reads them: each text once, by its name, or its
// kind and place, with its values (each copy's of an array).
QString PartValues(const std::vector<PartText>& texts)
{
    QStringList out;
    for (const PartText& t : texts) {
        QString v = t.values.join(QStringLiteral(", "));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (v.size() > MAX_SHOWN_CHARS)
            v = v.left(MAX_SHOWN_CHARS - 3) + QStringLiteral("...");
        const QString object = t.ent->GetName().isEmpty() ? gf_TextLabel(t.ent) : t.ent->GetName();
        out << QStringLiteral("%1 \"%2\"").arg(object, v);
    }
    // The message box stays within the screen however many texts a part has.
    if (out.size() > CRunValues::MAX_TEXT_LINES) {
        const qsizetype more = out.size() - (CRunValues::MAX_TEXT_LINES - 1);
        out = out.mid(0, CRunValues::MAX_TEXT_LINES - 1);
        out << gf_Str(QStringLiteral("RUNVALUES_MORE"), QStringLiteral("... and %1 more texts")).arg(more);
    }
    return out.join(QStringLiteral(", "));
}

}

int CMarkRun::RecordSent(CEntity* comb)
{
    if (m_record.Sent(m_part, PartValues(m_part.Texts())))
        return 0;
    if (comb)
        comb->DestroyAllChild();
    m_part.Clear();
    // Told as the run ends, in place of the board's code.
    m_strValueMessage = m_record.CannotWriteText();
    return ZEL_ERR_INVALID_PARAM;
}

void CMarkRun::SettleLeftRun()
{
    const QString note = m_record.SettleAndBegin(gf_GetFennix(), gf_GetCurFileName(), m_pZelDev->m_cfg.nSaveEachPart);
    if (!note.isEmpty() && m_pUi)
        m_pUi->ShowMessage(note, gf_Str(QStringLiteral("WARN"), QStringLiteral("Warn")), MB_OK | MB_ICONHAND);
}

void CMarkRun::OpenPart()
{
    ReadLaserWritten();
    m_ledger.Open(m_nLaserWritten);
}

void CMarkRun::UsePart(CEntity* ent)
{
    m_part.Use(*m_pZelDev, ent);
}

void CMarkRun::ClosePart()
{
    // All of the part is written: all of its texts have used their values.
    m_part.UseAll(*m_pZelDev);
    m_partSaves.PartWritten();
    const bool known = ReadLaserWritten();
    const QString values = PartValues(m_part.Texts());
    m_ledger.Close(m_nLaserWritten, known, std::move(m_part), values);
    m_part.Clear();
}

bool CMarkRun::ReadLaserWritten()
{
    long long written = 0;
    if (m_pZelDev->GetLaserCmdsWritten(written) != 0)
        return false;
    m_nLaserWritten = written;
    m_ledger.Written(written);
    return true;
}

void CMarkRun::StartMarksCounter()
{
    int n = 0;
    m_bMarksCounted = m_pZelDev->GetMarkCount(1, n) == 0;
}

int CMarkRun::WriteMarksDone()
{
    return m_bMarksCounted ? m_pZelDev->listChangeMarkCount(1) : 0;
}

void CMarkRun::SyncParts()
{
    ReadLaserWritten();
    long long done = 0;
    if (m_pZelDev->GetLaserCmdsRun(done) == 0)
        for (const CPartTexts& whole : m_ledger.DropWhole(done)) {
            ListMarked(whole);
            m_record.Marked(whole.Recorded());
        }
}

void CMarkRun::ListMarked(const CPartTexts& part)
{
    const QStringList failed = part.WriteExports();
    if (failed.isEmpty())
        return;
    // Marked, but the file that guards against marking them twice does not say so: the run
    // goes no further, and the operator learns which values to add.
    m_strUnlisted << gf_Str(QStringLiteral("MARKSTR_UNLISTED"),
                            QStringLiteral("The values %1 were marked but cannot be written to %2."))
                         .arg(PartValues(part.Texts()), failed.join(QStringLiteral(", ")));
    m_pZelDev->m_nStopRequest = 1;
}

void CMarkRun::PartDone()
{
    // A stopped clock keeps showing this part while the line waits for the next.
    if (m_pPartClock)
        m_pPartClock->Stop();
    ++m_nPartCount;
    ++m_nPartsMarked;
    UpdateBarPartCount();
    UpdateBarPartTime();
    UpdateBarTotalTime();
}

void CMarkRun::PartsSeen(int startPart, int n, bool more)
{
    if (m_pPartClock)
        m_pPartClock->Stop();
    m_nPartCount = startPart + n;
    m_nPartsMarked = n;
    UpdateBarPartCount();
    UpdateBarPartTime();
    if (more && m_pPartClock)
        m_pPartClock->Start();
}

namespace {

// Every text's last value: of the part being written where it has one, else of the part before.
std::vector<PartText> LatestTexts(const CPartTexts* before, const CPartTexts* open)
{
    std::vector<PartText> out;
    for (const CPartTexts* list : {before, open})
        if (list)
            for (const PartText& t : list->Texts()) {
                auto it = std::find_if(out.begin(), out.end(), [&](const PartText& o) { return o.ent == t.ent; });
                if (it == out.end())
                    out.push_back(t);
                else
                    it->values = t.values;
            }
    return out;
}


}

void CMarkRun::KeepPartsUntold(bool open)
{
    // The board is gone with parts it may have marked: their values are never marked again,
    // also a value cut off while it was written (every text of that part, so that they stay in
    // step), and the export files list them. The range ends at every text's last value.
    const bool openUsed = open && m_part.AnyReached();
    if (openUsed)
        m_part.UseAll(*m_pZelDev);
    QString last = PartValues(LatestTexts(m_ledger.LastTexts(), openUsed ? &m_part : nullptr));
    QString first = m_ledger.FirstValues();
    if (first.isEmpty())
        first = last;
    if (!first.isEmpty())
        m_strPartNote = gf_CannotTellNote(first, last);
    for (CPartTexts* kept : m_ledger.Ahead())
        ListMarked(*kept);
    if (openUsed)
        ListMarked(m_part);
    m_ledger.Reset();
    m_part.Clear();
    m_record.End();
    NoteUnlisted();
    SaveKeptValues();
}

void CMarkRun::SettleParts()
{
    CZelDev* dev = m_pZelDev;
    m_strPartNote.clear();
    const bool open = m_ledger.LastIsOpen();
    const QString openValues = open ? PartValues(m_part.Texts()) : QString();
    long long done = 0;
    if (dev->GetLaserCmdsRun(done) != 0) {
        KeepPartsUntold(open);
        return;
    }
    for (const CPartTexts& whole : m_ledger.DropWhole(done)) {
        ListMarked(whole);
        m_record.Marked(whole.Recorded());
    }
    const CPartLedger::End end = m_ledger.JudgeFirst(done);
    const QString again = m_ledger.Pending() == 1 && open ? openValues : m_ledger.FirstValues();
    // Latest first: the part being written, then the parts written ahead whole. A part whose
    // end could not be read, which the board ran into, keeps its values.
    std::vector<quint64> given{m_part.Recorded()};
    m_part.GiveBack(*dev);
    m_part.Clear();
    const std::vector<CPartTexts*> ahead = m_ledger.Ahead();
    const size_t kept = end == CPartLedger::END_UNKNOWN && !ahead.empty() ? 1 : 0;
    for (size_t i = ahead.size(); i > kept; --i) {
        ahead[i - 1]->GiveBack(*dev);
        given.push_back(ahead[i - 1]->Recorded());
    }
    if (kept)
        ListMarked(*ahead.front());
    // The record names what stays used: the parts marked and the one the board cannot tell of.
    m_record.GaveBack(given);
    const int whole = m_ledger.Whole();
    if (end == CPartLedger::END_CUT && !again.isEmpty())
        m_strPartNote = gf_Str(QStringLiteral("MARKSTR_PARTCUT"),
                               QStringLiteral("Part %1 of this run was cut short: not all of its marks were done, "
                                              "so it counts as not marked. Its values will be marked again: %2"))
                            .arg(whole + 1)
                            .arg(again);
    else if (end == CPartLedger::END_UNKNOWN && !again.isEmpty())
        m_strPartNote = gf_CannotTellNote(again, again);
    NoteUnlisted();
    // The counts follow the parts marked whole.
    if (whole != m_nPartsMarked) {
        m_nPartCount = std::max(0, m_nPartCount + whole - m_nPartsMarked);
        m_nPartsMarked = whole;
        UpdateBarPartCount();
    }
    // A save that fell behind the board (its count of marks done unreadable then) catches up.
    if (m_partSaves.IsActive() && whole != m_partSaves.SavedAfter() && (whole > 0 || m_partSaves.SavedAfter() > 0))
        UpdateBarPartCount();
    m_ledger.Reset();
    m_record.End();
    if (end == CPartLedger::END_UNKNOWN)
        SaveKeptValues();
}

void CMarkRun::NoteUnlisted()
{
    m_bUnlisted = m_bUnlisted || !m_strUnlisted.isEmpty();
    for (const QString& unlisted : m_strUnlisted)
        m_strPartNote += (m_strPartNote.isEmpty() ? QString() : QStringLiteral("\n")) + unlisted;
    m_strUnlisted.clear();
}

void CMarkRun::SaveKeptValues()
{
    if (!m_partSaves.IsActive() || m_strPartNote.isEmpty())
        return;
    // The note says they will not be marked again: a restart from the file must not either.
    m_partSaves.KeepAsItStands();
    UpdateBarPartCount();
}

// ---------------------------------------------------------------- runs the board counts ahead

int CMarkRun::ReadPartCount(const PartCount& count, int& n)
{
    return count.fly ? m_pZelDev->GetFlyWaitCount(0, n) : m_pZelDev->GetMarkCount(0, n);
}

void CMarkRun::SeePartsCounted(PartCount& count, int n)
{
    // The parts marked whole are known before the count shows (and is saved).
    SyncParts();
    PartsSeen(count.startPart, n, count.sent > n);
    count.last = n;
}

void CMarkRun::FollowPartCount(PartCount& count)
{
    int n = 0;
    if (count.follow && ReadPartCount(count, n) == 0 && n > count.last)
        SeePartsCounted(count, n);
}

int CMarkRun::RunWrittenList(const PartCount& count)
{
    CZelDev* dev = m_pZelDev;
    const bool running = count.fly ? dev->m_bListStarted != 0 : dev->IsStartExeList() != 0;
    return running ? dev->AppendNullCmd() : dev->AppendNullCmdAndRun();
}

int CMarkRun::EndWrittenList(const PartCount& count)
{
    if (const int r = m_pZelDev->listEndOfList())
        return r;
    return RunWrittenList(count);
}

int CMarkRun::ReadBoardIdle(bool& idle)
{
    unsigned short state = 0;
    const int r = m_pZelDev->GetState(state);
    // Only a lost board ends the wait; another failed read is read again.
    idle = r == 0 && state == 0;
    return r == ZEL_ERR_INVALID_HAN ? r : 0;
}

int CMarkRun::TakeCheckedPart(CTextSplitter& splitter, CEntity* comb, PartCount* ahead, bool flyByChar)
{
    CEntity* failed = nullptr;
    if (const int r = TakePartValues(splitter, &failed, flyByChar)) {
        if (ahead && !m_strOutsideField.isEmpty())
            if (const int a = FinishPartsAhead(*ahead))
                return a;
        return r;
    }
    return PartAlreadyMarked(comb, ahead);
}

int CMarkRun::FinishPartsAhead(PartCount& count)
{
    CZelDev* dev = m_pZelDev;
    if (const int r = EndWrittenList(count))
        return r;
    if (const int r = WaitForPartsCounted(count))
        return r;
    // The next part's wait is on the board, and no part follows it: the run ends here.
    if (m_bStartWaitWritten)
        return 0;
    // The last part's end jump and delay.
    return dev->WaitForMarkFinish();
}

int CMarkRun::WaitForPartsCounted(PartCount& count)
{
    CZelDev* dev = m_pZelDev;
    while (count.last < count.sent) {
        int n = 0;
        if (const int r = ReadPartCount(count, n))
            return r;
        if (n > count.last)
            SeePartsCounted(count, n);
        if (count.last >= count.sent)
            break;
        if (const int r = dev->CheckStop())
            return r;
        bool idle = false;
        if (const int r = ReadBoardIdle(idle))
            return r;
        // Idle short of the count: the ledger judges what ran.
        if (idle)
            break;
        PollPause();
    }
    return 0;
}

int CMarkRun::WaitForRoomAhead(PartCount& count, bool partByPart)
{
    for (;;) {
        int n = 0;
        if (const int r = ReadPartCount(count, n))
            return r;
        const bool grown = n > count.last;
        if (grown)
            SeePartsCounted(count, n);
        // Stop is seen between any two parts.
        if (const int r = m_pZelDev->CheckStop())
            return r;
        if (partByPart ? grown : count.sent < count.last + PartsAhead())
            return 0;
        PollPause();
    }
}

int CMarkRun::PartsAhead() const
{
    return m_bPartValues ? LOOK_AHEAD_VALUE_PARTS : LOOK_AHEAD_PARTS;
}

bool CMarkRun::CheckStartBit(int bit)
{
    if (bit <= ZEL_INPUT_COUNT - 1)
        return true;
    if (m_pUi)
        m_pUi->ShowMessage(gf_Str(QStringLiteral("ERR_STARTINBIT"),
                                  QStringLiteral("The start input must be one of the inputs 0 to 15")),
                           gf_Str(QStringLiteral("WARN"), QStringLiteral("Warn")), MB_OK | MB_ICONHAND);
    return false;
}

void CMarkRun::PollPause()
{
    if (m_nPollPauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_nPollPauseMs));
}

void CMarkRun::CollectCurves(CEntity* ent, CEntity* comb, double dx, double dy)
{
    gf_GetCurveCombFromEnt(ent, comb, dx, dy);
}

// The combine marked with the fly compensation; its children are gone afterwards.
int CMarkRun::MarkFlyList(CEntity* comb, double dx)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    dev->m_dFlyOffset = 0.0;
    int r = dev->listFlyEnable(1);
    if (!r && cfg.nFlyOffsetUse && cfg.nFlyDelay != 0)
        r = dev->listDelayTimeUs(cfg.nFlyDelay);
    if (!r)
        r = dev->MarkEnt(comb, ZEL_MARK_FLY, dx, 0.0, nullptr);
    comb->DestroyAllChild();
    if (!r)
        r = dev->listFlyEnable(0);
    return r;
}

int CMarkRun::WaitForInput(CZelDev* dev, int level)
{
    SetStatus("WAITIOINPUT", "Waiting for IO input signal...");
    const int bit = dev->m_cfg.nStartInBit;
    const unsigned short mask = static_cast<unsigned short>(bit > 0 ? 1u << bit : 1u);
    for (;;) {
        if (const int r = dev->CheckStop())
            return r;
        unsigned short word = 0;
        const int r = dev->ReadPort(word);
        if (r == ZEL_ERR_INVALID_HAN)
            return r;
        if (r == 0 && (((word & mask) != 0) == (level == 1)))
            return 0;
        PollPause();
    }
}

int CMarkRun::MarkByInput()
{
    Box2d area;
    if (!GetRunArea(area, true))
        return 0;
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (FlyByEncoder())
        return MarkFly();
    const bool waits = m_nContinuous && !cfg.nFlyNoWait;
    if (waits && !CheckStartBit(cfg.nStartInBit))
        return ZEL_ERR_USERSTOPMARK;

    SetStatus("MARKING", "Marking...");
    dev->m_wStatus = 0;
    if (m_pTotalClock)
        m_pTotalClock->Start();
    UpdateBarTotalTime();

    CPartCombine comb;
    CTextSplitter splitter(gf_GetFennix());
    if (const int r = FindSplitTargets(splitter))
        return EndInputRun(comb, r);
    StartMarksCounter();
    do {
        OpenPart();
        if (waits)
            if (const int r = WaitForPartStart())
                return EndInputRun(comb, r);
        SetStatus("MARKING", "Marking...");
        if (m_pPartClock)
            m_pPartClock->Start();
        CEntity* failed = nullptr;
        if (const int r = TakePartValues(splitter, &failed))
            return EndInputRun(comb, r);
        // The status line keeps "Marking...": the message says why the run ended.
        if (const int r = PartAlreadyMarked(&comb))
            return r;
        if (const int r = WriteInputPart(comb, area))
            return EndInputRun(comb, r);
        SyncParts();
        PartDone();
    } while (InputRunGoesOn());
    SetStatus("READY", "Ready");
    return 0;
}

int CMarkRun::EndInputRun(CPartCombine& comb, int code)
{
    // Whether the part was marked is settled once the run has ended (SettleParts).
    comb.DestroyAllChild();
    SetStatus("READY", "Ready");
    return code;
}

int CMarkRun::WaitForPartStart()
{
    const ZelCfg& cfg = m_pZelDev->m_cfg;
    const int active = cfg.nStartInLow ? 0 : 1;
    // Unless the level starts a part, the input goes idle first: a press held on from the part
    // before, or from before the run, starts nothing.
    if (!cfg.nFlyLevel)
        if (const int r = WaitForInput(m_pZelDev, 1 - active))
            return r;
    return WaitForInput(m_pZelDev, active);
}

int CMarkRun::WriteInputPart(CPartCombine& comb, const Box2d& area)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (const int r = dev->StartList(ZEL_LIST_FLY))
        return r;
    if (cfg.nStartDelay > 0)
        if (const int r = dev->listDelayTime(cfg.nStartDelay))
            return r;
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext())
        if (TakesPart(ent))
            if (const int r = WriteInputEntity(ent, comb))
                return r;
    if (!cfg.nFlyPerObject) {
        FinishPartCurves(comb, cfg);
        if (const int r = MarkFlyList(&comb))
            return r;
    }
    ClosePart();
    if (const int r = WriteMarksDone())
        return r;
    if (const int r = WritePartEnd(area))
        return r;
    return dev->WaitForMarkFinish();
}

int CMarkRun::WriteInputEntity(CEntity* ent, CPartCombine& comb)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (cfg.nFlyPerObject && IsControlType(ent->GetType() & 0xffff))
        return dev->MarkEnt(ent, ZEL_MARK_FLY, 0.0, 0.0, nullptr);
    // A split text that does not mark itself has used its value now.
    if (!CTextSplitter::MarksSelf(ent)) {
        UsePart(ent);
        return 0;
    }
    if (cfg.nFlyPerObject) {
        gf_GetCurveCombFromEnt(ent, &comb, 0.0, 0.0);
        UsePart(ent);
        comb.UpdateBox(UPDATEBOX_SELF);
        OrderCombine(&comb, cfg.nFlyDirection);
        if (!dev->m_bNeedRunList)
            dev->StartList(ZEL_LIST_FLY);
        return MarkFlyList(&comb);
    }
    if (cfg.nFlyKeepGroups) {
        auto sub = std::make_unique<CPartCombine>();
        if (gf_GetCurveCombFromEnt(ent, sub.get(), 0.0, 0.0) > 0) {
            OrderCombine(sub.get(), cfg.nFlyDirection);
            sub->UpdateBox(UPDATEBOX_SELF);
            sub.release()->InsertToChildTail(&comb);
        }
    } else {
        gf_GetCurveCombFromEnt(ent, &comb, 0.0, 0.0);
    }
    UsePart(ent);
    return 0;
}

bool CMarkRun::InputRunGoesOn()
{
    const ZelCfg& cfg = m_pZelDev->m_cfg;
    if (m_nContinuous) {
        if (!cfg.nRemarkPrompt || m_nPartCount < m_nTotalCount)
            return true;
        const int answer =
            m_pUi ? m_pUi->ShowMessage(
                        gf_Str(QStringLiteral("MARKFINISHNUM"), QStringLiteral("Alreay mark finish!Is remark?")),
                        gf_Str(QStringLiteral("PROMPT"), QStringLiteral("Prompt")), MB_OKCANCEL)
                  : IDCANCEL;
        m_nPartCount = 0;
        UpdateBarPartCount();
        return answer == IDOK;
    }
    if (m_nPartCount < m_nTotalCount)
        return true;
    if (cfg.nCountReset) {
        m_nPartCount = 0;
        UpdateBarPartCount();
    }
    return false;
}

// ---------------------------------------------------------------- counted by the board

bool CMarkRun::HasHostDependentContent() const
{
    CZelDev* dev = m_pZelDev;
    const bool listWaits = dev->m_cfg.nInListWait && dev->IsBoardSupportFun(ZEL_FUN_LISTINPUTWAIT);
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent))
            continue;
        const int type = ent->GetType() & 0xffff;
        if (type != ENT_INPUT && (ent->m_nInputMustOn || ent->m_nInputMustOff) && !listWaits)
            return true;
        // The operator or a host answers one part at a time: nothing is written ahead.
        bool host = false;
        gf_ForEachVarText(ent, [&host](CEntity*, CVarText* vt) { host = host || vt->HasHostElement(); });
        if (host)
            return true;
    }
    return false;
}

bool CMarkRun::HasInputOrAxisEntities() const
{
    CZelDev* dev = m_pZelDev;
    const bool listWaits = dev->m_cfg.nInListWait && dev->IsBoardSupportFun(ZEL_FUN_LISTINPUTWAIT);
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent))
            continue;
        const int type = ent->GetType() & 0xffff;
        if (type == ENT_INPUT) {
            if (!listWaits)
                return true;
        } else if (type == ENT_EXTAXIS || ent->m_nInputMustOn || ent->m_nInputMustOff) {
            return true;
        }
    }
    return false;
}

int CMarkRun::MarkByBoardCounter()
{
    Box2d box;
    if (!GetRunArea(box, true, gf_Str(QStringLiteral("PROMPT"), QStringLiteral("Prompt"))))
        return 0;
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (cfg.nStartInBit >= 0 && cfg.nInListWait && !CheckStartBit(cfg.nStartInBit))
        return ZEL_ERR_USERSTOPMARK;
    SetStatus("MARKING", "Marking...");
    if (m_pTotalClock)
        m_pTotalClock->Start();
    UpdateBarTotalTime();

    int sent = 0;
    const int r = DownloadMarkList(sent, box);
    // The parts still in the list are not marked once the run has ended; which of the written
    // parts the board marked is settled by the caller (SettleParts).
    if (r != 0)
        dev->StopExecute();
    SetStatus("READY", "Ready");
    // 140 ends a counted run like a stop request.
    return r == ZEL_ERR_USERSTOPMARK2 ? ZEL_ERR_USERSTOPMARK : r;
}

int CMarkRun::WriteCountedPart(CTextSplitter& splitter, bool listWait, PartCount* ahead)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    // Without the board's count (no ahead) every part before it is done.
    if (const int r = TakeCheckedPart(splitter, nullptr, ahead))
        return r;
    // Part by part its wait may be on the board already, written with the part before.
    if (listWait && !m_bStartWaitWritten)
        if (const int r = WriteStartWait())
            return r;
    m_bStartWaitWritten = false;
    if (cfg.nStartDelay > 0)
        if (const int r = dev->listDelayTime(cfg.nStartDelay))
            return r;
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent))
            continue;
        const int r = CTextSplitter::MarksSelf(ent) ? dev->MarkEntArray(ent, ZEL_MARK_NORMAL, 0.0, 0.0, nullptr)
                                                    : dev->MarkChangingText(ent, ZEL_MARK_NORMAL, [] { return 0; });
        if (r)
            return r;
    }
    if (!dev->m_bNeedRunList)
        if (const int r = dev->StartList(dev->m_wStatus))
            return r;
    ClosePart();
    // The board counts the part once its marks are done, before the end jump and delay.
    return WriteMarksDone();
}

int CMarkRun::WriteStartWait()
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    const unsigned short mask = static_cast<unsigned short>(1u << cfg.nStartInBit);
    const unsigned short active = cfg.nStartInLow ? 0 : 1;
    // A press and its release.
    if (const int r = dev->listWaitForInput(mask, active))
        return r;
    return dev->listWaitForInput(mask, static_cast<unsigned short>(1 - active));
}

int CMarkRun::WriteNextStartWait(bool listWait, int partsAfter)
{
    // The last part of a run of one part per start has none after it.
    if (!listWait || (m_pZelDev->m_cfg.nOnePartPerStart && partsAfter >= m_nTotalCount))
        return 0;
    if (const int r = WriteStartWait())
        return r;
    m_bStartWaitWritten = true;
    return 0;
}

int CMarkRun::WriteEndJump(const Box2d& box)
{
    double x = 0.0, y = 0.0;
    return EndPoint(box, x, y) ? m_pZelDev->listJumpTo(x, y, 0) : 0;
}

int CMarkRun::WritePartEnd(const Box2d& box)
{
    CZelDev* dev = m_pZelDev;
    if (const int r = WriteEndJump(box))
        return r;
    if (dev->m_cfg.nEndDelay > 0)
        return dev->listDelayTime(dev->m_cfg.nEndDelay);
    return 0;
}

int CMarkRun::DownloadMarkList(int& sent, Box2d box)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    int last = 0;
    bool counting = dev->GetMarkCount(1, last) == 0;
    m_bMarksCounted = counting;
    bool partByPart = HasHostDependentContent();
    if (cfg.nPartByPart || HasInputOrAxisEntities()) {
        partByPart = true;
        counting = false;
    }
    CTextSplitter splitter(gf_GetFennix());
    if (const int r = FindSplitTargets(splitter))
        return r;
    if (const int r = dev->StartList(ZEL_LIST_MARK))
        return r;
    if (m_pPartClock)
        m_pPartClock->Start();
    const bool listWait = cfg.nStartInBit >= 0 && cfg.nInListWait && dev->IsBoardSupportFun(ZEL_FUN_LISTINPUTWAIT);
    m_bStartWaitWritten = false;
    if (!counting)
        return WriteUncountedParts(splitter, listWait, box, partByPart, last);

    PartCount count{sent, last, m_nPartCount, false, true};
    const FollowBoardScope follow(dev, [this, &count] { FollowPartCount(count); });
    // One part's list; nothing of it is written before all of it is known to fit and none of
    // its values to be marked already.
    for (;;) {
        // Part by part, the next part starts when it is written.
        if (partByPart && m_pPartClock)
            m_pPartClock->Start();
        OpenPart();
        if (const int r = WriteCountedPart(splitter, listWait, &count))
            return r;
        // Its marks written: from now on the board's count says whether it was marked.
        ++count.sent;
        if (const int r = WritePartEnd(box))
            return r;
        if (partByPart) {
            // The next part is written once this one is counted: its wait is on the board before,
            // so a press that comes once this part is counted (while it is saved) is seen.
            if (const int r = WriteNextStartWait(listWait, count.startPart + count.sent))
                return r;
            if (const int r = RunWrittenList(count))
                return r;
        }
        if (cfg.nOnePartPerStart && count.startPart + count.sent >= m_nTotalCount)
            return FinishCountedRun(count);
        // Look ahead: write on while fewer than PartsAhead parts wait on the board (part by
        // part: once the board finished the last one).
        if (const int r = WaitForRoomAhead(count, partByPart))
            return r;
        UpdateBarTotalTime();
    }
}

int CMarkRun::WriteUncountedParts(CTextSplitter& splitter, bool listWait, const Box2d& box, bool partByPart,
                                  int counted)
{
    CZelDev* dev = m_pZelDev;
    for (;;) {
        if (partByPart && m_pPartClock)
            m_pPartClock->Start();
        OpenPart();
        if (const int r = WriteCountedPart(splitter, listWait, nullptr))
            return r;
        int r = WritePartEnd(box);
        // Where the board counts the marks done, the next part's wait follows this part on the
        // board, and the part is done once counted: a press from then on is seen.
        if (!r && m_bMarksCounted)
            r = WriteNextStartWait(listWait, m_nPartCount + 1);
        if (!r)
            r = m_bStartWaitWritten ? WaitForMarksCounted(counted) : dev->WaitForMarkFinish();
        if (r)
            return r;
        SyncParts();
        PartDone();
        if (dev->m_cfg.nOnePartPerStart && m_nPartCount >= m_nTotalCount)
            return 0;
        if (m_pPartClock)
            m_pPartClock->Start();
        if (const int r = dev->StartList(ZEL_LIST_MARK))
            return r;
    }
}

int CMarkRun::WaitForMarksCounted(int& counted)
{
    CZelDev* dev = m_pZelDev;
    for (;;) {
        int n = 0;
        if (dev->GetMarkCount(0, n) == 0 && n > counted) {
            counted = n;
            return 0;
        }
        if (const int r = dev->CheckStop())
            return r;
        PollPause();
    }
}

int CMarkRun::FinishCountedRun(PartCount& count)
{
    CZelDev* dev = m_pZelDev;
    if (const int r = EndWrittenList(count))
        return r;
    for (;;) {
        int n = 0;
        if (const int r = ReadPartCount(count, n))
            return r;
        if (n > count.last) {
            SeePartsCounted(count, n);
            if (m_nPartCount >= m_nTotalCount - 1)
                break;
        }
        if (const int r = dev->CheckStop())
            return r;
        bool idle = false;
        if (const int r = ReadBoardIdle(idle))
            return r;
        if (idle) {
            // The list has run: every part written is done (the count and the parts
            // marked move together, so settling the run counts each part once).
            PartsSeen(count.startPart, count.sent, false);
            UpdateBarTotalTime();
            return 0;
        }
        PollPause();
    }
    if (const int r = dev->CheckStop())
        return r;
    if (const int r = WaitForBoardIdle())
        return r;
    dev->CloseList();
    int n = 0;
    if (const int r = dev->GetMarkCount(0, n))
        return r;
    SeePartsCounted(count, n);
    UpdateBarTotalTime();
    return 0;
}

int CMarkRun::WaitForBoardIdle()
{
    CZelDev* dev = m_pZelDev;
    for (;;) {
        bool idle = false;
        if (const int r = ReadBoardIdle(idle))
            return r;
        if (idle)
            return 0;
        if (const int s = dev->CheckStop())
            return s;
        PollPause();
    }
}

// ---------------------------------------------------------------- fly marking

namespace {

bool FindFirstCurveStart(const CEntity* container, Pt2d& point, int& pen)
{
    for (const CEntity* c = container->GetChildHead(); c; c = c->GetNext()) {
        const int type = c->GetType() & 0xffff;
        const CSectChain* chain = c->GetSectChain();
        if (type >= ENT_CURVE && type <= ENT_POLYGON && chain && !chain->IsEmpty()) {
            point = chain->GetSectHead()->GetStartPt();
            pen = c->GetPen();
            return true;
        }
    }
    return false;
}

bool IsBarcode(CEntity* ent)
{
    const CVarText* vt = (ent->GetType() & 0xffff) == ENT_SUPERTEXT ? gf_GetVarText(ent) : nullptr;
    return vt && vt->IsBarCodeText();
}

bool IsPointModeBarcode(CEntity* ent)
{
    const CVarText* vt = (ent->GetType() & 0xffff) == ENT_SUPERTEXT ? gf_GetVarText(ent) : nullptr;
    // A barcode filled by a hatch is marked from its curves.
    return vt && vt->IsBarCodeText() && vt->IsBarCodePointMode() && !(ent->GetChildHead()
           && (ent->GetChildHead()->GetType() & 0xffff) == ENT_HATCH);
}

// One entity's curves into a part's set: as its own group (a barcode keeps its order) or loose.
void AddPartCurves(CEntity* ent, CPartCombine& comb, const ZelCfg& cfg)
{
    if (!cfg.nFlyKeepGroups) {
        gf_GetCurveCombFromEnt(ent, &comb, 0.0, 0.0);
        return;
    }
    auto sub = std::make_unique<CPartCombine>();
    if (gf_GetCurveCombFromEnt(ent, sub.get(), 0.0, 0.0) > 0) {
        if (!IsBarcode(ent))
            OrderCombine(sub.get(), cfg.nFlyDirection);
        sub->UpdateBox(UPDATEBOX_SELF);
        sub.release()->InsertToChildTail(&comb);
    }
}

// The items of one entity in a character pass: the characters of a text, sorted along the
// line; a copy of a barcode marked by points (unless pointCopy is false); else the entity's
// curves as one ordered combine.
void FlyItems(CEntity* ent, const ZelCfg& cfg, std::vector<std::unique_ptr<CEntity>>& items, bool pointCopy = true)
{
    items.clear();
    const CVarText* vt = (ent->GetType() & 0xffff) == ENT_SUPERTEXT ? gf_GetVarText(ent) : nullptr;
    if (vt && !vt->IsBarCodeText()) {
        // Every copy is marked: its characters where that copy lies.
        vt->SplitToChars(items);
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a->GetBox().x1 < b->GetBox().x1; });
        if (!cfg.nFlyDirection)
            std::reverse(items.begin(), items.end());
    } else if (pointCopy && IsPointModeBarcode(ent)) {
        items.emplace_back(ent->GetTreeCopy());
    } else {
        auto c = std::make_unique<CPartCombine>();
        gf_GetCurveCombFromEnt(ent, c.get(), 0.0, 0.0);
        c->UpdateBox(UPDATEBOX_SELF);
        OrderCombine(c.get(), cfg.nFlyDirection);
        items.push_back(std::move(c));
    }
}

// The items ent adds to the pass it joins: none when it is not marked itself.
void JoinedFlyItems(CEntity* ent, const ZelCfg& cfg, std::vector<std::unique_ptr<CEntity>>& items, bool pointCopy)
{
    if (CTextSplitter::MarksSelf(ent))
        FlyItems(ent, cfg, items, pointCopy);
    else
        items.clear();
}

// Whether ent, following a text's characters, goes on the same encoder count: texts with
// elements, barcodes and shapes do; anything else starts a pass of its own.
bool JoinsFlyPass(const CEntity* ent)
{
    switch (ent->GetType() & 0xffff) {
    case ENT_SUPERTEXT:
    case ENT_GROUP:
    case ENT_COMBINE:
    case ENT_HATCH:
    case ENT_VECTORFILE:
    case ENT_CURVE:
    case ENT_RECT:
    case ENT_CIRCLE:
    case ENT_ELLIPSE:
    case ENT_POLYGON:
        return true;
    default:
        return false;
    }
}

}

// One encoder count: reset once, every item waits for its distance from the pass's first.
struct CMarkRun::FlyPass
{
    int unit = 0;   // 0 with the encoder-unit switch set
    int index = 0;
    double factor = 1.0;
    double scale = 1.0;

    // The count that makes the board wait for distance mm of line: the board multiplies what
    // it is sent by the range's factor.
    int Count(double distance) const
    {
        const double perMm = unit == 0 ? 100000.0 : 1000.0 * 4.0;
        return int(distance * perMm / scale / factor);
    }
};

// The items of one pass in the order the line brings them to the head, each with the shift
// that marks it where the first one is marked; the entities it took, in document order.
struct CMarkRun::FlyPlan
{
    struct Item
    {
        std::unique_ptr<CEntity> ent;
        CEntity* source = nullptr;
        bool points = false;   // a copy of a barcode marked by points
        double dx = 0.0;
    };
    std::vector<CEntity*> entities;
    std::vector<Item> items;
};

bool CMarkRun::GetFlyStartPoint(Pt2d& point, int& pen)
{
    const ZelCfg& cfg = m_pZelDev->m_cfg;
    CPartCombine local;
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent) || IsControlType(ent->GetType() & 0xffff))
            continue;
        if (FlyByCharAllowed()) {
            // The part begins with the first item of the first pass, as the line brings it.
            FlyPlan plan;
            ent = PlanFlyPass(ent, false, plan);
            if (plan.items.empty())
                continue;
            gf_GetCurveCombFromEnt(plan.items.front().ent.get(), &local, 0.0, 0.0);
            local.UpdateBox(UPDATEBOX_SELF);
            return FindFirstCurveStart(&local, point, pen);
        }
        if (cfg.nFlyPerObject) {
            gf_GetCurveCombFromEnt(ent, &local, 0.0, 0.0);
            local.UpdateBox(UPDATEBOX_SELF);
            OrderCombine(&local, cfg.nFlyDirection);
            if (FindFirstCurveStart(&local, point, pen))
                return true;
            local.DestroyAllChild();
        } else {
            AddPartCurves(ent, local, cfg);
        }
    }
    if (cfg.nFlyPerObject)
        return false;
    FinishPartCurves(local, cfg);
    return FindFirstCurveStart(&local, point, pen);
}

bool CMarkRun::FlyByEncoder() const
{
    return m_pZelDev->m_cfg.nEncoderFly && m_pZelDev->IsBoardSupportFun(ZEL_FUN_ENCODERFLY);
}

bool CMarkRun::FlyByCharAllowed() const
{
    return m_pZelDev->m_cfg.nFlyPerObject && m_pZelDev->IsBoardSupportFun(ZEL_FUN_FLYCHAR) && !m_nLongText;
}

int CMarkRun::FlyHead(bool found, const Pt2d& first, int pen)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (!found)
        return 0;
    const double off = cfg.nFlyOffsetUse ? gf_MmToCfgUnit(FLY_OFFSET_MM) : 0.0;
    if (const int r = dev->SetJumpDelayTC(0.0, 0.0))
        return r;
    if (const int r = dev->listJumpSpeed(cfg.dFlyJumpSpeed))
        return r;
    if (const int r = dev->listJumpTo(first.x + off, first.y + off, 0))
        return r;
    CFennix* dm = gf_GetFennix();
    // A pen with the second flag keeps its block off the board here.
    const CMarkPen* p = dm && dm->GetPenBox() ? dm->GetPenBox()->GetPen(pen) : nullptr;
    if (p && !p->GetSecondFlag())
        return dev->listSetMarkParam(p->GetParam());
    return 0;
}

bool CMarkRun::FlyRange(const Box2d& box, FlyPass& pass)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    pass.unit = cfg.nEncoderUnit ? 0 : 1;
    pass.scale = cfg.dEncoderScale > 0.0 ? cfg.dEncoderScale : 1.0;
    if (!dev->IsBoardSupportFun(ZEL_FUN_ENCODERSCALE))
        return true;
    const double count = std::floor(box.Width() * 100000.0 / pass.scale);
    if (count < 8388607.0) {
        pass.index = 0;
        pass.factor = 1.0;
    } else if (count < 83886000.0) {
        pass.index = 1;
        pass.factor = 10.0;
    } else if (count < 838860000.0) {
        pass.index = 2;
        pass.factor = 100.0;
    } else {
        return false;
    }
    return true;
}

int CMarkRun::MarkFlyItems(const FlyPass& pass, const FlyPlan& plan, CEntity* comb)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    bool first = true;
    for (const FlyPlan::Item& it : plan.items) {
        CEntity* item = it.ent.get();
        // The line brings the item to the first one's place.
        int r = first ? dev->listFlyEncoderCount(1, pass.unit, 0, pass.index, 0)
                      : dev->listFlyEncoderCount(3, pass.unit, pass.Count(std::fabs(it.dx)), pass.index, 0);
        first = false;
        if (r)
            return r;
        if (it.points) {
            dev->m_dFlyOffset = 0.0;
            r = dev->listFlyEnable(1);
            if (!r && cfg.nFlyOffsetUse && cfg.nFlyDelay != 0)
                r = dev->listDelayTimeUs(cfg.nFlyDelay);
            if (!r)
                r = dev->MarkBarcodePointMode(item, ZEL_MARK_FLY, it.dx, 0.0, nullptr);
            if (!r)
                r = dev->listFlyEnable(0);
        } else {
            gf_GetCurveCombFromEnt(item, comb, 0.0, 0.0);
            comb->UpdateBox(UPDATEBOX_SELF);
            OrderCombine(comb, cfg.nFlyDirection);
            r = MarkFlyList(comb, it.dx);
        }
        if (r)
            return r;
    }
    return 0;
}

CEntity* CMarkRun::NextInFlyPass(CEntity* ent) const
{
    CEntity* next = ent->GetNext();
    while (next && !TakesPart(next))
        next = next->GetNext();
    return next && JoinsFlyPass(next) ? next : nullptr;
}

CEntity* CMarkRun::PlanFlyPass(CEntity* start, bool pointCopy, FlyPlan& plan) const
{
    const ZelCfg& cfg = m_pZelDev->m_cfg;
    plan.entities.clear();
    plan.items.clear();
    CEntity* ent = start;
    std::vector<std::unique_ptr<CEntity>> items;
    FlyItems(ent, cfg, items, pointCopy);
    // The objects after a text go on its count until one cannot, or a text has nothing to mark.
    for (;;) {
        plan.entities.push_back(ent);
        if (items.empty())
            break;
        const bool points = pointCopy && IsPointModeBarcode(ent);
        for (auto& item : items)
            plan.items.push_back({std::move(item), ent, points, 0.0});
        CEntity* next = NextInFlyPass(ent);
        if (!next)
            break;
        ent = next;
        JoinedFlyItems(ent, cfg, items, pointCopy);
    }
    // The line brings the items one after another and the board's count only grows: the pass
    // starts with the item the line brings first, and each later one waits until the line has
    // brought it to that place.
    const auto centre = [](const FlyPlan::Item& it) { return it.ent->GetBox().GetCenterPt().x; };
    std::stable_sort(plan.items.begin(), plan.items.end(), [&](const FlyPlan::Item& a, const FlyPlan::Item& b) {
        return cfg.nFlyDirection ? centre(a) < centre(b) : centre(a) > centre(b);
    });
    if (!plan.items.empty()) {
        const double ref = centre(plan.items.front());
        for (FlyPlan::Item& it : plan.items)
            it.dx = ref - centre(it);
    }
    return ent;
}

MarkedPlaces CMarkRun::FlyMarkedPlaces() const
{
    MarkedPlaces places;
    // The passes as FlyByChar walks them.
    for (CEntity* ent = gf_GetFennix()->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent) || IsControlType(ent->GetType() & 0xffff) || !CTextSplitter::MarksSelf(ent))
            continue;
        FlyPlan plan;
        ent = PlanFlyPass(ent, true, plan);
        for (const FlyPlan::Item& it : plan.items) {
            Box2d& place = places[it.source];
            Box2d marked = it.ent->GetBox();
            if (marked.IsEmpty())
                continue;
            marked.Move(it.dx, 0.0);
            place += marked;
        }
    }
    return places;
}

bool CMarkRun::FlyPassesOver(CEntity* ent, int& r)
{
    r = 0;
    if (!TakesPart(ent))
        return true;
    const int type = ent->GetType() & 0xffff;
    if (type == ENT_INPUT)
        return true;
    if (IsControlType(type)) {
        r = m_pZelDev->MarkEnt(ent, ZEL_MARK_FLY, 0.0, 0.0, nullptr);
        return true;
    }
    return false;
}

int CMarkRun::FlyListAgain(bool found, const Pt2d& first, int pen)
{
    CZelDev* dev = m_pZelDev;
    if (dev->m_bNeedRunList)
        return 0;
    if (const int r = dev->StartList(ZEL_LIST_FLY))
        return r;
    return FlyHead(found, first, pen);
}

int CMarkRun::FlyByChar(const Box2d& box, CEntity* comb, bool found, const Pt2d& first, int pen)
{
    CZelDev* dev = m_pZelDev;
    CFennix* dm = gf_GetFennix();
    for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
        int passed = 0;
        if (FlyPassesOver(ent, passed)) {
            if (passed)
                return passed;
            continue;
        }
        // Its value was taken with the part's; the list starts again before it.
        if (!m_bValuesTaken && dev->IsEntWillChange(ent)) {
            if (const int r = FlyListAgain(found, first, pen))
                return r;
        }
        if (!CTextSplitter::MarksSelf(ent)) {
            UsePart(ent);
            continue;
        }
        FlyPass pass;
        if (!FlyRange(box, pass))
            return ZEL_ERR_FLYTEXTLONG;
        if (const int r = dev->listFlyEncoderCount(0, pass.unit, 0, pass.index, 0))
            return r;
        // The walk goes on after the last entity the pass took.
        FlyPlan plan;
        ent = PlanFlyPass(ent, true, plan);
        for (CEntity* e : plan.entities)
            UsePart(e);
        if (const int r = MarkFlyItems(pass, plan, comb))
            return r;
    }
    return 0;
}

int CMarkRun::WriteFlyTrigger(bool found, const Pt2d& first, int pen)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (const int r = FlyHead(found, first, pen))
        return r;
    const int a = cfg.nFlyTrigger == 8 ? 1 : 0;
    if (const int r = dev->lsFlyWaitInput(a, 1 - a, cfg.nFlyLevel ? 0 : 1))
        return r;
    if (cfg.nStartDelay > 0)
        return dev->listDelayTime(cfg.nStartDelay);
    return 0;
}

int CMarkRun::WriteFlyPart(const Box2d& box, CPartCombine& comb, CTextSplitter& splitter, bool found,
                           const Pt2d& first, int pen)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    CFennix* dm = gf_GetFennix();
    if (splitter.IsActive()) {
        m_bValuesTaken = true;
        if (const int r = FlyListAgain(found, first, pen))
            return r;
    }
    if (FlyByCharAllowed())
        return FlyByChar(box, &comb, found, first, pen);
    if (cfg.nFlyPerObject) {
        for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
            int passed = 0;
            if (FlyPassesOver(ent, passed)) {
                if (passed)
                    return passed;
                continue;
            }
            if (!CTextSplitter::MarksSelf(ent)) {
                UsePart(ent);
                continue;
            }
            if (IsPointModeBarcode(ent)) {
                ent->GetTreeCopy()->InsertToChildTail(&comb);
                comb.UpdateBox(UPDATEBOX_SELF);
            } else {
                gf_GetCurveCombFromEnt(ent, &comb, 0.0, 0.0);
                comb.UpdateBox(UPDATEBOX_SELF);
                OrderCombine(&comb, cfg.nFlyDirection);
            }
            UsePart(ent);
            if (const int r = MarkFlyList(&comb))
                return r;
        }
        dev->listFlyEnable(0);
        return 0;
    }
    for (CEntity* ent = dm->GetChildHead(); ent; ent = ent->GetNext()) {
        if (!TakesPart(ent))
            continue;
        if (CTextSplitter::MarksSelf(ent))
            AddPartCurves(ent, comb, cfg);
        UsePart(ent);
    }
    FinishPartCurves(comb, cfg);
    return MarkFlyList(&comb);
}

int CMarkRun::MarkFlyEntity(int& sent, Box2d box)
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    int last = 0;
    if (const int r = dev->GetFlyWaitCount(1, last))
        return r;
    const bool partByPart = HasHostDependentContent() || cfg.nPartByPart;
    dev->m_wStatus = 0;
    if (const int r = dev->StartList(ZEL_LIST_FLY))
        return r;
    Pt2d first;
    int pen = 0;
    const bool found = GetFlyStartPoint(first, pen);
    const bool byChar = FlyByCharAllowed();
    CPartCombine comb;
    CTextSplitter splitter(gf_GetFennix());
    if (const int r = FindSplitTargets(splitter))
        return r;
    m_bValuesTaken = false;
    // Parts that wait for each other: each passes the trigger before the next is written.
    const bool oneByOne = partByPart || !m_nContinuous;
    PartCount count{sent, last, m_nPartCount, true, !oneByOne};
    const FollowBoardScope follow(dev, [this, &count] { FollowPartCount(count); });

    for (;;) {
        if (oneByOne && m_pPartClock)
            m_pPartClock->Start();
        // Nothing of a part is written before all of it is known to fit and none of its values
        // to be marked already, not even its head; a part refused lets the parts written
        // before it pass and be marked whole first.
        if (const int r = TakeCheckedPart(splitter, &comb, &count, byChar))
            return r;
        if (const int r = WriteFlyTrigger(found, first, pen))
            return r;
        OpenPart();
        if (const int r = WriteFlyPart(box, comb, splitter, found, first, pen)) {
            comb.DestroyAllChild();
            return r;
        }
        ClosePart();
        ++count.sent;
        if (const int r = WriteEndJump(box))
            return r;
        if (oneByOne) {
            if (const int r = WaitForFlyPartPassed(count))
                return r;
            if (FlyRunGoesOn())
                continue;
            return EndFlyRun();
        }
        // Continuous: write ahead of the line, up to PartsAhead parts not yet passed.
        if (const int r = WaitForRoomAhead(count, false))
            return r;
        UpdateBarTotalTime();
        if (cfg.nRemarkPrompt && count.sent >= m_nTotalCount)
            return EndFlyRunAhead(count);
    }
}

int CMarkRun::WaitForFlyPartPassed(PartCount& count)
{
    CZelDev* dev = m_pZelDev;
    if (const int r = RunWrittenList(count))
        return r;
    for (;;) {
        int n = 0;
        if (const int r = ReadPartCount(count, n))
            return r;
        if (n > count.last)
            break;
        if (const int r = dev->CheckStop())
            return r;
        PollPause();
    }
    ++count.last;
    SyncParts();
    PartDone();
    return 0;
}

bool CMarkRun::FlyRunGoesOn() const
{
    if (m_nContinuous)
        return !m_pZelDev->m_cfg.nRemarkPrompt || m_nPartCount < m_nTotalCount;
    return m_nPartCount < m_nTotalCount;
}

int CMarkRun::EndFlyRun()
{
    CZelDev* dev = m_pZelDev;
    const ZelCfg& cfg = dev->m_cfg;
    if (m_nContinuous) {
        // Every part asked for is marked: the count starts again for the next run.
        dev->WaitForMarkFinish();
        m_nPartCount = 0;
        UpdateBarPartCount();
        return 0;
    }
    if (cfg.nCountReset) {
        m_nPartCount = 0;
        UpdateBarPartCount();
    }
    if (cfg.nEndDelay > 0)
        if (const int r = dev->listDelayTime(cfg.nEndDelay))
            return r;
    return dev->WaitForMarkFinish();
}

int CMarkRun::EndFlyRunAhead(PartCount& count)
{
    if (const int r = RunWrittenList(count))
        return r;
    if (const int r = WaitForPartsCounted(count))
        return r;
    m_pZelDev->WaitForMarkFinish();
    m_nPartCount = 0;
    UpdateBarPartCount();
    return 0;
}

int CMarkRun::MarkFly()
{
    Box2d box;
    if (!GetRunArea(box, true))
        return 0;
    CZelDev* dev = m_pZelDev;
    if (m_pTotalClock)
        m_pTotalClock->Start();
    if (m_pPartClock)
        m_pPartClock->Start();
    UpdateBarTotalTime();
    SetStatus("MARKING", "Marking...");
    int sent = 0;
    const int r = MarkFlyEntity(sent, box);
    // A part whose trigger passed may still be cut short: the caller settles which parts the
    // board marked whole (SettleParts).
    if (r != 0)
        dev->StopExecute();
    SetStatus("READY", "Ready");
    // Unlike a counted run, a fly run tells 140 as the board's error (the caller reports it).
    return r;
}
