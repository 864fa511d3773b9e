#pragma once

// The ring dialog's direct controls: keys, jogs of the rotary and Z axes with the step table,
// the two origin buttons, the ring geometry edits and "Ring Inside". Every one is refused while
// a run or a light is under way; Escape then asks the board to stop.

#include <functional>

class CRingMark;
class QKeyEvent;

// The jog steps by combo index (single-precision values, as the combo box lists them).
constexpr int RING_STEP_COUNT = 11;
double gf_RingStepMm(int index);
double gf_RingStepDeg(int index);

class CRingKeys
{
public:
    // Jog directions.
    enum Jog : int
    {
        JOG_LEFT = 0,    // rotary, plus one step
        JOG_RIGHT = 1,   // rotary, minus one step
        JOG_ZUP = 2,     // Z, minus one step
        JOG_ZDOWN = 3,   // Z, plus one step
    };
    // The geometry edits.
    enum Edit : int
    {
        EDIT_DIAMETER = 0,
        EDIT_HEIGHT,
        EDIT_L,
        EDIT_ANGLE,
        EDIT_FOCUS,
        EDIT_BASE,
    };

    explicit CRingKeys(CRingMark& ring) : m_ring(ring) {}

    // A key pressed in the ring dialog; true when it was handled (and is consumed).
    bool OnKey(const QKeyEvent* key);
    // F3 (board parameters) and F5 (quit) belong to the dialog.
    std::function<void()> m_onParam;
    std::function<void()> m_onQuit;

    void OnJog(int jog);
    void OnRotaryHome();
    void OnZHome();
    // Asks for one geometry value (EDIT_...) and sets it with SetGeometry.
    void OnEdit(int edit);
    // Sets one geometry value as the edits and the value buttons both do: the bound below (the
    // two heights take the absolute value), ring.par written, the value shown and, for the
    // diameter, the rotary axis and the board set up again. False (nothing changed) while a run
    // is under way or for an unknown edit.
    bool SetGeometry(int edit, double value);
    // The edit (EDIT_...) that control id shows, -1 for other controls.
    static int EditOfCtrl(int id);
    // check: the state of "Ring Inside".
    void OnRingInside(int check);

private:
    CRingMark& m_ring;
};
