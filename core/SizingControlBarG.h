#pragma once

#include "core/SizingControlBar.h"

// A sizing bar with a title band and a small close button while docked; the close button hides
// the bar (its View item unchecks in the next update pass).
class CSizingControlBarG : public CSizingControlBar
{
    Q_OBJECT

public:
    CSizingControlBarG();
    // True while the band is shown: the bar is not floating.
    virtual bool ShowsCaption() const;

    int m_nCaptionWidth = 12;
};
