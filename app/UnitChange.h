#pragma once

#include <QStringList>

#include <functional>

// The change of unit between millimetres (0) and inches (any other value): configuration, board
// configuration, pens and document, all scaled about the origin by 25.4 or 1/25.4.

class CEntity;
class CFennix;
class CTolvexCfg;
struct ZelCfg;

// Fill parameters of hatches and spirals in the subtree (a hatch's own children are not visited;
// a hatch or spiral is filled again in the new unit).
void ChangeFillUnitTo(CEntity* ent, int unit);

// The document as one undo step named "Transform" (none for an empty document); the undo
// history is then emptied, since undoing would scale back under the new unit. Returns the number
// of top-level entities converted.
int ChangeDocUnitTo(CFennix* dm, int unit);

// The files of lengths that record no unit of their own (camera corners and calibration,
// auto-focus heights and steps, the pen factors' speed offset), converted from `from` into `to`
// so that they change with the configuration that records the unit, or not at all:
// Prepare writes each converted file aside (beside it, its name ending ".unit-mm" or
// ".unit-inch") and converts "MarkParam.lib" (which records its unit: right under either);
// the caller saves the configuration in the new unit, then Commit moves the files in. Without
// Commit (Discard, or the object's end) the files stay as they were. A program ended between
// the save and the moves leaves files aside that FinishUnitFiles moves in at the next start.
// A file whose copy in `from` is still aside (its move in failed) holds `to` already: it is
// not converted again, and Commit drops that copy.
class CUnitFiles
{
public:
    CUnitFiles(int from, int to);
    ~CUnitFiles();
    CUnitFiles(const CUnitFiles&) = delete;
    CUnitFiles& operator=(const CUnitFiles&) = delete;

    // The files that could not be read or written aside; when there is one, nothing is aside.
    QStringList Prepare();
    // The files that could not be moved in (they stay aside for the next start).
    QStringList Commit();
    void Discard();

private:
    int m_nFrom, m_nTo;
    QStringList m_aside;     // the files whose converted copy is aside
    QStringList m_settled;   // the files that hold `to` already, their copy in `from` aside
};

// Moves a converted copy over its file (a rename); tests put in one that fails. An empty
// function restores the rename.
void gf_SetUnitFileMove(std::function<bool(const QString& from, const QString& to)> move);

// At start, with the configuration's unit: the files a switch left aside in that unit are
// moved in (a move that fails again leaves them aside); those of the other unit (a switch whose
// configuration was never saved, or a copy dropped late) are removed.
void FinishUnitFiles(int unit);

// A document just opened from a file that records the other unit: its pens and entities
// converted into unit, as no undoable step (the file on disk still means the same).
void ChangeOpenedDocUnitTo(CFennix* dm, int unit);

// Everything in memory that holds lengths: cfg (in its old unit) and the pens always, the current
// board's configuration only when a board exists, which is saved (it records its unit) and
// applied to the board at once. The files of CUnitFiles are the caller's. Returns 0 when the
// board's configuration could not be saved.
int ChangeAllUnitTo(CTolvexCfg* cfg, CFennix* dm, int unit);
