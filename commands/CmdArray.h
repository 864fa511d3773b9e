#pragma once

// ARRAY: copies the pick into a rectangular grid or round a circle by the values of the array
// dialog, as one undo step "Array object"; one-shot, it ends itself whatever the dialog returned.
//
// - Item 0 of the array is the pick itself; items 1 to total - 1 are copies of every picked
//   entity, added at the end of the document, unpicked. A grid of one item or a circle of one
//   item makes no step.
// - Serial numbers: unless switched off, a picked entity with serial-number elements is first
//   replaced by a clone (so undo brings the untouched source back); copy k advances its serial
//   numbers by k steps, and the increments of the clones and of every copy are multiplied by the
//   total, so that marking the whole array again continues without overlap.
// - Grid copies whose name ends in digits are renumbered (RenumberName); circle copies keep it.
// - A circle turns counter-clockwise for positive angles (Y up); the reverse flag (the default)
//   puts the copies clockwise.
//
// The dialog's values live in the command for the life of the view: OK stores them, Cancel
// leaves the previous ones.

#include "platform/fennix/command/Command.h"
#include "platform/gometa/Pt2d.h"

#include <QString>

class CFennix;

struct ArraySettings
{
    enum { TYPE_GRID = 0, TYPE_CIRCLE = 1 };
    enum { DIST_OFFSET = 0, DIST_GAP = 1 };
    static constexpr int MAX_COUNT = 1000;

    int nArrayType = TYPE_GRID;
    int bNoSerialChange = 0;   // 1: serial numbers are left alone
    // grid
    int bColumnFirst = 0;      // 1: consecutive items run along Y, then the next column
    int bZigzag = 1;           // 1: every second row (or column) runs backwards
    int nCountX = 2;           // 1 to 1000
    int nCountY = 2;
    float fDistX = 1.0f;
    float fDistY = 1.0f;
    int nDistMode = DIST_GAP;  // DIST_GAP: the distances are gaps between the pick's boxes
    // circle
    int nItemCount = 2;        // the pick included, 1 to 1000
    double dAngleStep = 30.0;  // degrees
    double dStartAngle = 90.0; // degrees: where the pick sits on the circle
    double dRadius = 10.0;     // at least 0.01
    int bReverse = 1;          // 1: clockwise
};

class CCmdArray : public CCommand
{
public:
    CCmdArray();

    bool IsEnable(int nSubCmd) const override;
    void Run(int nSubCmd, quintptr dwValue) override;
    // A change of unit converts the remembered distances and radius.
    int OnMessage(int nMsg, quintptr wParam, quintptr lParam) override;

    ArraySettings& Settings() { return m_settings; }

    // Makes the array of the current pick as one undo step; the number of items copied, 0 when
    // nothing was done (no pick, one item).
    static int ArrayPicked(CFennix* dm, const ArraySettings& s);
    // Column and row (in units of the pitches) of grid item k of nx by ny.
    static Pt2d GridCell(int k, int nx, int ny, bool columnFirst, bool zigzag);
    // The pitch from item to item: the distance itself, or with DIST_GAP the box size plus the
    // distance in the distance's direction.
    static double GridPitch(double dist, double size, int distMode);
    // name with its trailing digit run raised by k ("Tag007", 1 -> "Tag8"); a name without
    // trailing digits, or whose digits do not fit an int, stays as it is.
    static QString RenumberName(const QString& name, int k);
    // A typed count as C's atoi reads it (leading digits, 0 for none), clamped to 1..MAX_COUNT.
    static int ReadCount(const QString& text);

private:
    ArraySettings m_settings;
};
