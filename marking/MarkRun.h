#pragma once

// One marking run or red-light preview on a board, without any window: the mark-run dialog
// owns one and forwards the operator's Stop, Mark and keys to it; tests drive it directly with
// a recording window and a scripted board pump.

#include "marking/PartLedger.h"
#include "marking/PartSaves.h"
#include "marking/RunField.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelOutput.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CEntity;
class CMakeClock;
class CMarkOwner;
class CMarkRunUi;
class CPartCombine;
class CTextSplitter;
class CZelDev;

// The text of a board result code; codes not in the table give "Unknow command:<code>".
QString GetZelErrorText(unsigned short code);
// The operator's message for a board result code: a sentence holding the text and the code; a
// lost board (101) says so with the parts the run marked.
QString GetZelErrorSentence(int code, int partsMarked = 0);

class CMarkRun
{
public:
    enum Mode { MODE_NONE = 0, MODE_LIGHT = 1, MODE_MARK = 2 };
    // Keys of the red-light preview (the platform's virtual-key codes).
    enum Key { KEY_PRIOR = 0x21, KEY_NEXT = 0x22, KEY_LEFT = 0x25, KEY_UP = 0x26, KEY_RIGHT = 0x27,
               KEY_DOWN = 0x28 };

    CMarkRun(CMarkRunUi* ui, CMarkOwner* owner);

    // Called once when the run's window opens: nothing the operator pressed before counts
    // against this run, and everything pressed from now on does.
    void Begin();
    // Runs the mode (light or mark). False for an unknown mode: nothing ran.
    bool Run();

    // The operator's Stop, Escape or close box; the Mark button also asks for a mark.
    void RequestStop();
    void RequestMark();
    // A red-light key (Key): true when it was taken (mode 1, a known key, and something the pick
    // tool could move: the pick-move right, not the no-editing mode, neither locked nor hidden).
    // Only such entities move; the scale keys scale about their box's centre.
    bool OnPreviewKey(int key);

    // Mode 2: the run with its outputs, messages, final jump and command file.
    void RunMark();
    // 0 after a normal end or nothing to mark, else the board code that ended it.
    int MarkDocument();
    void JumpToBox();
    void RefreshChangingEntities();
    void RefreshChangingEntity(CEntity* ent);
    // The board's per-part fetch of an entity's value (CZelDev::ChangeEnt); a variable text that
    // cannot give its value names its source in m_strUnreadSource.
    int TakePartValue(CEntity* ent);
    // The file or element a variable text could not read, for the run's message.
    QString m_strUnreadSource;
    // Why a variable text has no value for the part (a serial number at the end of its series),
    // or why the part's values cannot be recorded.
    QString m_strValueMessage;
    // What of the next part lies outside the field (the run ended before it).
    QString m_strOutsideField;
    // The name a split text gives that no text has, for the run's message.
    QString m_strMissingSplitText;
    // A dynamic vector file read again (CZelDev::ChangeEnt) into a copy that replaces it.
    void ReReadVectorFile(CEntity* ent);
    // Parts on a moving line: each part one combine ordered along the line, marked with the
    // fly compensation, in continuous mode each waiting for the start input. 0, 100 (a text
    // already marked, or a stop), else the board code.
    int MarkByInput();
    // 0 once the start input has the level (0 or 1), else the code that ended the wait.
    int WaitForInput(CZelDev* dev, int level);
    // A continuous run whose parts the board counts, written ahead of it (PartsAhead).
    int MarkByBoardCounter();
    int DownloadMarkList(int& sentParts, Box2d box);
    // After a part's marks: the end jump and the end delay.
    int WritePartEnd(const Box2d& box);
    // The end jump alone (none when the run is set to stay).
    int WriteEndJump(const Box2d& box);
    // A marked entity needs the host between parts (an input condition the list cannot wait
    // for, a text element that only the host supplies).
    bool HasHostDependentContent() const;
    bool HasInputOrAxisEntities() const;
    // The part takes its values: the texts of the entities it marks are listed (m_part).
    void MakePartTexts();
    // The run wrote ent (a document's entity) as copies of it: the part's texts it holds use
    // their values.
    void UsePart(CEntity* ent);
    // The board counts each part once its marks are done (a marker after them), when it can.
    void StartMarksCounter();
    int WriteMarksDone();
    // ---- the life of a part, one rule for every kind of run (MarkRunProd.cpp tells it) ----
    // A part begins; its laser commands are those written from now.
    void OpenPart();
    // The open part's laser commands are all written: its texts have all used their values,
    // and the ledger owns them.
    void ClosePart();
    // Parts the board has marked whole leave the ledger and their values are listed.
    void SyncParts();
    // A part marked whole: its values go into their export files; a file that cannot take
    // them stops the run and is told (m_strUnlisted).
    void ListMarked(const CPartTexts& part);
    // The run has ended: parts whose marks all ran count as marked; the others give their
    // values back, and a part cut short is told with the values to be marked again. A board
    // that cannot tell keeps the values used and the note names them. The counts follow.
    void SettleParts();
    // What the operator reads of the parts after the run (empty: nothing to tell).
    QString m_strPartNote;
    // Values kept used that the board may not have marked go into the save after each part.
    void SaveKeptValues();
    // The curves of ent at all its array positions, shifted by (dx, dy), into comb.
    void CollectCurves(CEntity* ent, CEntity* comb, double dx, double dy);
    // Parts passing on a line the board measures with its encoder: one list per part that
    // waits for the part's trigger, then marks it whole, object by object or character by
    // character. 0, or the board code that ended the run (200: a text too long for the
    // encoder's range).
    int MarkFly();
    int MarkFlyEntity(int& sentParts, Box2d box);
    // The head of a fly part: the jump to its first point, the wait for its trigger, the start
    // delay.
    int WriteFlyTrigger(bool found, const Pt2d& first, int pen);
    // A fly part's marks after its trigger: whole, object by object or character by character.
    int WriteFlyPart(const Box2d& box, CPartCombine& comb, CTextSplitter& splitter, bool found, const Pt2d& first,
                     int pen);
    // Where the first curve of a part begins, and its pen; false when there is none.
    bool GetFlyStartPoint(Pt2d& point, int& pen);
    // Mode 1.
    void RunRedLight();
    int ShowRedLight();
    // Names the stop input that ended the run (board null: the run's board).
    void ShowStopSignal(CZelDev* board = nullptr);

    // Parts marked by this run.
    int GetPartsMarked() const { return m_nPartsMarked; }
    // Set when the last run ended because of this code (0 normal).
    int GetResult() const { return m_nResult; }

    // ---- run parameters, set by the caller before Run ----
    CZelDev* m_pZelDev = nullptr;
    int m_nSelectOnly = 0;
    int m_nMode = MODE_NONE;
    CMakeClock* m_pPartClock = nullptr;
    CMakeClock* m_pTotalClock = nullptr;
    int m_nPartCount = 0;
    int m_nTotalCount = 0;
    int m_nContinuous = 0;
    int m_nLongText = 0;
    int m_nAxisEnable = 0;
    int m_nAxis = -1;
    double m_dAxisPos = 0.0;
    double m_dFocusLength = 160.0;
    double m_dBaseHeight = 300.0;
    double m_dPartHeight = 0.0;
    double m_dZAdjust = 0.0;
    // Pause between two polls of the board while waiting (ms).
    int m_nPollPauseMs = 2;

    // ---- read back by the caller ----
    int m_nMarkRequested = 0;
    int m_nPreviewAskMark = 0;

    // ---- red-light keys ----
    int m_nTransformPending = 0;
    CMatrix2d m_transform;
    int m_nTransformKind = 0;

private:
    // Every value of the part is taken, the pieces of split texts handed on and the whole
    // part checked against the field, before anything of the part is written: a part that
    // does not fit is refused whole (ZEL_ERR_INVALID_PARAM, m_strOutsideField says why). 0, or
    // the code of the value that could not be taken (*failed: that entity).
    // flyByChar: a character-by-character fly run, its items checked where their passes mark them.
    int TakePartValues(CTextSplitter& splitter, CEntity** failed, bool flyByChar = false);
    // Every text a split text hands its pieces to is found before the run writes anything: 0,
    // or ZEL_ERR_INVALID_PARAM with m_strMissingSplitText.
    int FindSplitTargets(CTextSplitter& splitter);
    // The part, its values taken, is checked against the field: 0, or ZEL_ERR_INVALID_PARAM
    // with m_strOutsideField.
    int RefuseOutsideField(bool flyByChar = false);
    // The state of a run whose parts the board counts as it ends them.
    struct PartCount
    {
        int& sent;           // parts of this run written whole
        int last = 0;        // parts the board has counted (marks done, or triggers passed)
        int startPart = 0;   // the part count when the run began
        bool fly = false;    // the count of fly triggers passed, else of marks done
        bool follow = false; // the counts follow the board while the host waits on it
    };
    // ---- runs whose parts the board counts as it ends them (counted, fly) ----
    // Every value of the part is taken and checked before anything of it is written; a part
    // refused lets the parts written before it (ahead, null: none wait) be marked whole first.
    // 0, or the code that refused the part or ended the parts ahead.
    int TakeCheckedPart(CTextSplitter& splitter, CEntity* comb, PartCount* ahead, bool flyByChar = false);
    // The board's count of the run's parts: marks done, or fly triggers passed.
    int ReadPartCount(const PartCount& count, int& n);
    // The board has counted n parts (more than before): they are marked whole.
    void SeePartsCounted(PartCount& count, int n);
    // While the host waits on the board, the counts follow it (when count.follow).
    void FollowPartCount(PartCount& count);
    // The parts written so far run: appended to a running list, or the list is started.
    int RunWrittenList(const PartCount& count);
    // The list ends after the parts written, and they run.
    int EndWrittenList(const PartCount& count);
    // Whether the board has nothing left to run; 0, or the code of a board that is lost.
    int ReadBoardIdle(bool& idle);
    // A part was refused while parts written before it wait on the board: those run whole
    // and the list ends after them. 0 once they ran, or the code that ended the wait.
    int FinishPartsAhead(PartCount& count);
    // Polls the count until the sent parts are counted (or the board is idle short of them),
    // between polls the stop. 0, or the code that ended the wait.
    int WaitForPartsCounted(PartCount& count);
    // Waits until another part may be written: fewer than PartsAhead wait on the board
    // (partByPart: the board counted one more). 0, or the code that ended the wait.
    int WaitForRoomAhead(PartCount& count, bool partByPart);
    // How many parts may wait on the board: a few when the run's parts hold values (a crash
    // leaves the values of parts ahead untold), else as many as the board takes.
    int PartsAhead() const;
    // A part of this run took values (MakePartTexts).
    bool m_bPartValues = false;
    // One part of a counted run, from its values to the board's count of its marks (ClosePart
    // on the way); listWait: the start input is waited for in the list. ahead as for
    // PartAlreadyMarked.
    int WriteCountedPart(CTextSplitter& splitter, bool listWait, PartCount* ahead);
    // The start input waited for in the list: a press and its release.
    int WriteStartWait();
    // Part by part, the next part's wait goes on the board with the part before (unless no part
    // follows: one part per start, partsAfter reaching the total); m_bStartWaitWritten says so.
    int WriteNextStartWait(bool listWait, int partsAfter);
    bool m_bStartWaitWritten = false;
    // A counted run without the board's count: each part is written, marked and ended alone.
    // counted: the board's count of marks done so far, where it counts them.
    int WriteUncountedParts(CTextSplitter& splitter, bool listWait, const Box2d& box, bool partByPart,
                            int counted);
    // Polls the board's count of marks done until it passes counted (set to it), between polls
    // the stop. 0, or the code that ended the wait.
    int WaitForMarksCounted(int& counted);
    // One part per start, all written: the list ends and the parts it holds are counted.
    int FinishCountedRun(PartCount& count);
    int WaitForBoardIdle();
    // A fly part written alone passes its trigger and is counted.
    int WaitForFlyPartPassed(PartCount& count);
    // After a fly part written alone: whether another follows; else EndFlyRun ends the run.
    bool FlyRunGoesOn() const;
    int EndFlyRun();
    // A continuous fly run written ahead has written the parts asked for: they pass, the count
    // starts again.
    int EndFlyRunAhead(PartCount& count);
    // ---- a run started by the input, one part after another (MarkByInput) ----
    // The run ends with code: the part's curves are dropped, the status is ready again.
    int EndInputRun(CPartCombine& comb, int code);
    // Waits for the start input to start a part (an edge, or a level when so set).
    int WaitForPartStart();
    // The part, its values taken and checked, written and marked to its end.
    int WriteInputPart(CPartCombine& comb, const Box2d& area);
    // One entity of the part: marked now (object by object, control entities) or its curves
    // put into comb for the part's one list.
    int WriteInputEntity(CEntity* ent, CPartCombine& comb);
    // After a part: whether another follows (counts reset where they are set to).
    bool InputRunGoesOn();
    // Set in a fly run with split texts: the part's list was started again once its pieces
    // were handed on, so the objects' loops do not start it again.
    bool m_bValuesTaken = false;
    // The area of the run; false (after the message, under caption: empty for the program's
    // title) when there is nothing to mark.
    bool GetRunArea(Box2d& box, bool message, const QString& caption = QString());
    bool TakesPart(const CEntity* ent) const;
    bool EndPoint(const Box2d& box, double& x, double& y) const;
    void UpdateBarPartCount();
    void UpdateBarPartTime();
    void UpdateBarTotalTime();
    // One more part finished: counts and the bar follow; the part clock holds its time until
    // the next part starts it.
    void PartDone();
    // The board reports n parts of this run done, counted from startPart; more: it is on the
    // next part already (the part clock starts again).
    void PartsSeen(int startPart, int n, bool more);
    void SetStatus(const char* key, const char* text);
    void ApplyTransform();
    // A start-input bit the board has; otherwise the message, false.
    bool CheckStartBit(int bit);
    void PollPause();
    // What the operator reads of a value its export file holds already.
    static QString AlreadyMarkedText(const QString& value);
    // Every text of the part, its values taken, is checked before anything of the part is
    // written. A value its export file or a part written ahead holds already refuses the
    // part: the parts written before it (ahead) are marked whole first (null: none wait, the
    // list stops), then the operator is told. 0; 100; an export file that cannot be written
    // (ZEL_ERR_INVALID_PARAM); or the code that ended the parts ahead.
    int PartAlreadyMarked(CEntity* comb, PartCount* ahead = nullptr);
    int MarkFlyList(CEntity* comb, double dx = 0.0);
    int FlyHead(bool found, const Pt2d& first, int pen);
    // The fly loops' first look at an entity: true when it is not theirs to lay out, passed
    // over (not of the part, an input) or marked as it stands (a control step, r the board's
    // answer).
    bool FlyPassesOver(CEntity* ent, int& r);
    // The part's fly list started again with its head, unless one is open already.
    int FlyListAgain(bool found, const Pt2d& first, int pen);
    // Runs on the line go to the encoder's fly marking (MarkFly).
    bool FlyByEncoder() const;
    // Per object, on a board that marks character by character, and long texts allowed.
    bool FlyByCharAllowed() const;
    // Character by character: each text's characters, and the objects that follow it, go on
    // one encoder count in the order the line brings them; each waits for its distance from
    // the first and is marked at its place.
    int FlyByChar(const Box2d& box, CEntity* comb, bool found, const Pt2d& first, int pen);
    struct FlyPass;
    struct FlyPlan;
    // The encoder's range for the marking box: its scale index and factor in pass; false when
    // the box is too wide for the counter.
    bool FlyRange(const Box2d& box, FlyPass& pass);
    // Every item waits for its distance from the pass's first item and is marked at its place.
    int MarkFlyItems(const FlyPass& pass, const FlyPlan& plan, CEntity* comb);
    // The entity that goes on ent's pass once ent's items are marked; null ends the pass.
    CEntity* NextInFlyPass(CEntity* ent) const;
    // The pass that start begins, with the entities that join it (pointCopy: a barcode marked
    // by points is one copy, else its curves); the last entity it took.
    CEntity* PlanFlyPass(CEntity* start, bool pointCopy, FlyPlan& plan) const;
    // Character by character: the box each entity of the part is marked in, its items moved to
    // their pass's first.
    MarkedPlaces FlyMarkedPlaces() const;
    bool AxisUsable() const { return m_nAxisEnable && (m_nAxis == 0 || m_nAxis == 1); }

    CMarkRunUi* m_pUi;
    CMarkOwner* m_pOwner;
    bool m_bUserStop = false;
    bool m_bMarksCounted = false;
    CPartLedger m_ledger;
    // With the save after each part: the document as it stood after each part written.
    CPartSaves m_partSaves;
    // The parts sent to the board and marked, on disk for a start after the program died.
    CRunRecord m_record;
    // A run left unsettled by a program that died is settled before this one sends anything.
    void SettleLeftRun();
    // The part passed its checks: it is recorded as sent before anything of it is written
    // (0), or it is not sent (the record cannot be written).
    int RecordSent(CEntity* comb);
    // Reads the board's laser commands written into m_nLaserWritten; false (kept) when the
    // read fails.
    bool ReadLaserWritten();
    // The board's laser commands written when last read (kept when a read fails).
    long long m_nLaserWritten = 0;
    // The texts of the part being written (the board's m_pPartTexts while the run is on).
    CPartTexts m_part;
    // Values marked whole that their export file could not take, for the operator.
    QStringList m_strUnlisted;
    // SettleParts when the board cannot tell what it ran: every part written keeps its values,
    // listed, and the note names them (open: a part was being written).
    void KeepPartsUntold(bool open);
    // Adds m_strUnlisted to the note after the run (m_bUnlisted: there were some).
    void NoteUnlisted();
    bool m_bUnlisted = false;
    int m_nPartsMarked = 0;
    int m_nResult = 0;
};
