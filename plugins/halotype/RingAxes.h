#pragma once

// The ring dialog's axis roles and their guarded moves. Up to three roles: the rotary axis that
// turns the ring, a second axis and the Z axis; each is a board axis index (0 or 1) or -1.
//
// Guarantees:
// - a homed axis (homing flag in the board configuration) never gets a target outside its
//   range: 120 without a move;
// - a free rotary or second axis is rebased (board reset, coordinate 0 at its place) before a
//   target of 7340031 pulses or more either way, and its start coordinate moves with it, but
//   only once the reset has succeeded;
// - a move the board reports stopped (140) re-initialises the board;
// - the board is always given absolute targets.

#include <QString>

class CRingUi;
class CZelDev;

class CRingAxes
{
public:
    // Results of the homing prompt.
    enum HomeResult : int
    {
        HOME_NOT_NEEDED = 0,   // no such role, no homing flag, or already homed
        HOME_DONE = 1,         // homed now: each operation decides whether it goes on
        HOME_ENDED = 2,        // No, a time-out or a stop: the operation ends
    };
    static constexpr int PULSE_WINDOW = 7340031;

    CZelDev* m_pDev = nullptr;
    CRingUi* m_pUi = nullptr;
    int m_nRotaryAxis = -1;
    int m_nAxis1 = -1;
    int m_nZAxis = -1;
    int m_bMoveUseAngle = 0;        // custom.ini [ROTARYPARAM] MOVEUSEANGLG
    int m_nRotationDirection = 0;   // custom.ini [HALOTYPE] ROTATION_DIRECTION
    double m_dRotaryStart = 0.0;    // coordinates when the run or light began
    double m_dAxis1Start = 0.0;
    double m_dZStart = 0.0;

    // Roles from the board configuration (CRingBoard::GetAxisRoles): an enabled axis of kind 0 is
    // the rotary axis, 1 the second axis, any other the Z axis; axis 1 wins a role both claim.
    void DeriveRoles();

    int MoveRotaryAxis(double target, int flag);
    int MoveAxis1(double target, int flag);
    int MoveZAxis(double target, int flag);

    // The current coordinate of axis a, in degrees for a rotary axis (0 for no axis).
    double AxisCoorToAngle(int a) const;
    // The coordinate of an angle on a rotary axis; other axes take the value as it is.
    double AngleToAxisCoor(int a, double degrees) const;
    // Statics 17029 (rotary, degrees with the angle setting) and 17032 (Z), "%.3f".
    void ShowAxisPositions();
    // Refreshes and keeps the roles' current coordinates as the start coordinates.
    void TakeStartCoordinates();

    // The homing prompt for axis a with origin argument n. ask: test IsAxisGoHome first (false:
    // the question is always put). question: put the question at all (false: homes at once).
    int HomingPrompt(int a, int n, bool ask = true, bool question = true);

    // Whether the ring can turn (the height be set): without the role's axis every letter would
    // come out at the same place, so the operator is told what to set up, and false comes back.
    bool RequireRotaryAxis() const;
    bool RequireZAxis() const;

    bool IsValidAxis(int a) const { return a == 0 || a == 1; }
    double CurCoor(int a) const;

private:
    bool RequireAxis(int a, const char* key, const char* english) const;
    int GuardedMove(int a, double target, int flag, double* start, bool rebase);
};

// Keys of the texts shown by the ring operations.
QString gf_RingStr(const char* key, const char* english);
// The leading decimal integer of an INI value, as the C library reads one ("1 (on)" is 1); 0 without one.
int gf_RingAtoi(const QString& text);
