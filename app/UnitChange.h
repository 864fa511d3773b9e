#pragma once

#include <QStringList>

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
// auto-focus heights and steps, the pen factors' speed offset) and "MarkParam.lib" (written
// before it recorded its unit, it holds lengths of `from`), converted from `from` into `to`.
// Returns the files that could not be written.
QStringList ChangeFilesUnitTo(int from, int to);

// A document just opened from a file that records the other unit: its pens and entities
// converted into unit, as no undoable step (the file on disk still means the same).
void ChangeOpenedDocUnitTo(CFennix* dm, int unit);

// Everything that holds lengths: cfg (in its old unit) and the pens always, the current board's
// configuration only when a board exists, which is saved and applied to the board at once.
// Returns 0 when the board's configuration could not be saved; unsaved receives the files of
// ChangeFilesUnitTo that could not be written.
int ChangeAllUnitTo(CTolvexCfg* cfg, CFennix* dm, int unit, QStringList* unsaved = nullptr);
