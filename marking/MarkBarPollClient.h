#pragma once

// What the mark bar's input polling needs of its bar: the commands an input starts and the
// displays it refreshes. The mark bar implements it.

class CMarkBarPollClient
{
public:
    virtual ~CMarkBarPollClient() = default;

    // The start input fired.
    virtual void OnMark() = 0;
    // The light input is active.
    virtual void OnLight() = 0;
    // The power-off input became active: a power output that is on goes off.
    virtual void OnPowerOffInput() = 0;
    virtual void UpdateLaserLamp() = 0;
    // The bar's own inputs (the Z bar's axis ports), after the power-off input: true when one
    // acted, which ends the tick. ReadsOwnInputs says whether the word must be read for them.
    virtual bool ReadsOwnInputs() const { return false; }
    virtual bool PollOwnInputs(unsigned short word) { (void)word; return false; }
    // Every tick that started nothing ends here.
    virtual void UpdateControls() = 0;
};
