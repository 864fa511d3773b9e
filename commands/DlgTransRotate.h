#pragma once

// The Rotate page (template 1513): turns the pick by the typed angle (degrees, counter-clockwise)
// about the typed centre, or, relatively, about the pick's centre plus the typed offset. It
// starts at 45 degrees about the lower-left point. Every transformed entity keeps the centre as
// its rotation centre.

#include "commands/TransPage.h"

class CDlgTransRotate : public CRefPointPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 1513;
    enum {
        IDC_ANGLE = 1390,
        IDC_ANGLELABEL = 1341,
        IDC_DEGREE = 1258,
    };

    explicit CDlgTransRotate(QWidget* parent = nullptr);

    // Half the offset of the point: from the box's centre when relative, else the point itself.
    Pt2d GetReference(const Box2d& box) const override;
    bool Apply(bool copy) override;

protected:
    bool OnInitDialog() override;
};
