#pragma once

// Letter-by-letter marking around a ring: the document's text is split into letters, ordered
// along the unrolled ring (x), and each letter is marked alone with its centre moved to x = 0
// while the rotary axis has turned the ring by the letter's x distance from the start. The
// letter list, the ring geometry (letter offset, Z height) and the run live here; the ring
// dialog owns one CRingMark and forwards its buttons, keys and timer to it.
//
// Guarantees:
// - no nested runs: Mark, Light, jogs, homing and edits are refused while m_bBusy is set;
//   Escape then raises the board's stop request;
// - the marking lock, when the configuration asks for it, is held around the run only, and
//   waiting for it can be given up;
// - the total counter and the finish pulse count only parts really marked;
// - a variable text that cannot change aborts the part: nothing half-updated is marked;
// - every ring marks its texts' values once: a ring marked whole steps the document's texts on
//   and records the values used; a ring cut short leaves them for the next ring;
// - with "Save after each part" the document file holds the values used after every ring
//   marked whole; a ring whose values an export file cannot take ends the run as a failure;
// - a ring's values are on disk as sent before its first letter reaches the board, and as
//   marked once it is marked whole: a run the program did not finish is settled when the next
//   one starts (or the document is opened), so no value the board may have marked is marked
//   again.

#include "platform/zel1/MakeClock.h"
#include "platform/zel1/PartTexts.h"
#include "platform/zel1/RunRecord.h"
#include "plugins/halotype/RingAxes.h"
#include "plugins/halotype/RingUi.h"

#include <QString>

#include <memory>
#include <vector>

class CDialog;
class CEntity;
class CMarkMutex;
class CRingKeys;
class CRingLight;
class CRingScan;
class CRingUi;
class CTextSplitter;
class CZelDev;
class Pt2d;
struct CRingParam;


// Rotates (x, y) = (H / 2 + L, s D / 2) by angle (radians); s is -1 for a reversed rotary axis
// (or none), +1 otherwise, and flips once more with rotationDirection.
void gf_CalcRingPoint(double D, double H, double L, double angle, bool reversed, int rotationDirection,
                      double& x, double& y);

class CRingMark
{
public:
    using LetterList = std::vector<std::unique_ptr<CEntity>>;

    CRingMark(CZelDev* dev, CRingUi* ui, CRingParam* param);
    ~CRingMark();
    // The board (the dialog learns it after construction).
    void SetDev(CZelDev* dev);
    CRingMark(const CRingMark&) = delete;
    CRingMark& operator=(const CRingMark&) = delete;

    CZelDev* m_pDev;
    CRingUi* m_pUi;
    CRingParam* m_pParam;
    CRingAxes m_axes;
    LetterList m_listLetters;
    int m_nTotalPart = 0;
    int m_nPart = 0;
    int m_bSelectedOnly = 0;
    int m_bBusy = 0;
    CMakeClock m_partClock;
    CMakeClock m_totalClock;
    double m_dLetterOffset = 0.0;

    std::unique_ptr<CRingLight> m_pLight;
    std::unique_ptr<CRingKeys> m_pKeys;
    std::unique_ptr<CRingScan> m_pScan;

    // ---- the run ----
    // Mark(F2) and the start input.
    void OnMark();
    // Result: the parts marked.
    int MarkRing();
    // One letter: Z to its height, the ring turned to it, then marked once (light 0) or lit
    // until the board stops (light 1). 0 or a board code; leaves m_bBusy at 1. A letter that
    // fails leaves nothing of it queued on the board.
    int MarkLetter(const CEntity* letter, int light);
    // To the configured end position of the document (or the picked entities).
    void JumpToBox();
    void ShowStopSignal();
    void ShowTotalTime();
    void ShowPartTime();
    void ShowStatus(const QString& text);

    // ---- the letters and the ring ----
    // Rebuilds the list from the document; change: variable texts take their next content first.
    // A text that cannot change is reported and its code returned; the run then drops the part.
    int BuildLetterList(int change);
    // The document's entities the last build with change took letters from.
    std::vector<CEntity*> m_partEnts;
    static void SortLettersByX(LetterList& list);
    void OnMarkSelected();
    void CalcRingPoint(double D, double H, double L, double angle, double& x, double& y) const;
    void OnRefresh();
    void OnSetAsStd();

private:
    bool LockMarkMutex();
    void UnlockMarkMutex();
    // The board's code told as the run tells it; note (a ring cut short) is told with it, even
    // after a Stop.
    void ReportBoardCode(int code, const QString& note = QString());
    // The values of the ring's texts, each by its name when it has one.
    QString RingValues() const;
    // What a ring cut short gives back, for the operator; empty without variable texts.
    QString CutRingNote(int part) const;
    // The letter's list, moved by -c.x across and the letter offset up, as MarkLetter describes.
    int WriteLetter(const CEntity* letter, int light, const Pt2d& c);
    // A ring marked whole: the document's texts it was built from move on to their next values,
    // the values it marked are recorded as used and its export files list them. False when a
    // file could not: what to tell is in m_strUnlisted, and the run stops.
    bool UsePartValues();
    // With "Save after each part", the document is saved as the ring marked whole left it.
    void SaveAfterRing();

    // The part's values: its texts take their next ones, then split texts hand their pieces on.
    // 0, or the code the run stops with (told to the operator).
    int TakePartValues();
    void ReportMissingSplitText(const QString& name);
    // The ring's record cannot be written anywhere: the ring is refused before its first letter.
    void ReportRecordRefused();

    // The texts of the ring being marked: the document's own, never its letters.
    CPartTexts m_part;
    // The rings of the run sent to the board, on disk while the run lasts.
    CRunRecord m_record;
    std::unique_ptr<CMarkMutex> m_pOwnMutex;
    // The values of a ring marked that an export file could not take, told as the run ends.
    QString m_strUnlisted;
    // The document file whose save after a ring failed last (told once until a save works).
    QString m_strSaveFailed;
    // The document's split texts while a ring runs.
    std::unique_ptr<CTextSplitter> m_pSplitter;
};
