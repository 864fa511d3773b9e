#pragma once

// What a marking run needs of the bar that started it: the part count it writes back after
// every part, and the bar's count and time displays.

class CPartSaves;

class CMarkOwner
{
public:
    virtual ~CMarkOwner() = default;

    virtual int GetPartCount() const = 0;
    virtual void SetPartCount(int count) = 0;
    virtual void ShowPartCount() = 0;
    virtual void ShowPartTime() = 0;
    virtual void ShowTotalTime() = 0;
    // The Z bar shows its axis after each move; the plain bar has none.
    virtual void ShowZ() {}
    // While a run that saves after each part is on: what that save writes (null: the
    // document as it stands).
    virtual void SetPartSaves(CPartSaves*) {}
};
