#pragma once

// The board's port bits with their polarity, shared by the program and the plug-ins.

class CZelDev;

// True for a port bit the board has (0..15); a configuration marks a signal it does not use
// with -1.
inline bool ZelBitUsable(int bit)
{
    return bit >= 0 && bit <= 15;
}

// Whether the signal (input or output) on bit is active in word (low: it is active low); false
// for a bit the board does not have.
inline bool ZelSignalActive(unsigned short word, int bit, int low)
{
    if (!ZelBitUsable(bit))
        return false;
    return ((word >> bit) & 1u) != (low != 0 ? 1u : 0u);
}

// Drives one output of the board (bit 0..15; low: the output is active low) and keeps the
// others; nothing without a board or for another bit.
void SetZelOutputBit(CZelDev* dev, int bit, int low, bool active);
