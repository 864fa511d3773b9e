#pragma once

// The red-light preview of the ring's letters, one letter at a time, with the ring turned as for
// marking. The letter light dialog steps through the letters and lights its current one through
// CRingMark::MarkLetter's light form. Whatever happens during the light (an empty list, a
// refused or done homing, a failed return move), the guide laser is switched off and an
// oscillator closed for it is opened again before the command ends; a failed return is then
// reported.

class CRingMark;

class CRingLight
{
public:
    explicit CRingLight(CRingMark& ring) : m_ring(ring) {}

    // Light(F1) and the light input.
    void OnLight();
    // The checks and the letter light dialog.
    void RunLetterLight();

private:
    CRingMark& m_ring;
};
