#pragma once

// What a marking run needs of its window: the status line, message boxes, the pause of the
// finish pulse and a repaint of the view. The mark-run dialog implements it; tests record it.

#include <QString>

class CMarkRunUi
{
public:
    virtual ~CMarkRunUi() = default;

    virtual void SetStatusText(const QString& text) = 0;
    // A message box (MB_ flags); returns the button chosen.
    virtual int ShowMessage(const QString& text, const QString& caption, unsigned type) = 0;
    // Waits ms milliseconds (the finish pulse's length).
    virtual void Sleep(int ms) = 0;
    // The document changed between red-light passes.
    virtual void InvalidateView() {}
};
