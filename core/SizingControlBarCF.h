#pragma once

#include "core/SizingControlBarG.h"

// The docking panels' bar: the title band shows the bar's title in the active caption colours
// while the keyboard focus is inside the bar, in the inactive ones otherwise; it follows every
// change of focus.
class CSizingControlBarCF : public CSizingControlBarG
{
    Q_OBJECT

public:
    CSizingControlBarCF();
    ~CSizingControlBarCF() override;

    bool m_bHasFocus = false;
    QString m_strCaptionFont;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);
    void PaintCaption();
};
