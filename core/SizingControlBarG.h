#pragma once

#include "core/SizingControlBar.h"

class QLabel;
class QToolButton;

// A sizing bar with a title band and a small close button; the band shows the bar's title and
// follows it. The close button hides the bar (its View item unchecks in the next update pass).
class CSizingControlBarG : public CSizingControlBar
{
    Q_OBJECT

public:
    CSizingControlBarG();
    // True while the band is shown: the bar is not floating.
    virtual bool ShowsCaption() const;

    QWidget* GetCaptionBand() const { return m_pBand; }
    QLabel* GetCaptionLabel() const { return m_pTitle; }
    QToolButton* GetCloseButton() const { return m_pClose; }
    // False while the band is a strip at the left with the title written upwards (docked at the
    // top or bottom).
    bool IsCaptionUpright() const;

    int m_nCaptionWidth = 12;

protected:
    void PlaceCaption();

    QWidget* m_pBand = nullptr;
    QLabel* m_pTitle = nullptr;
    QToolButton* m_pClose = nullptr;
};
