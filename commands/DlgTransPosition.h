#pragma once

// The Position page (template 2040): moves the pick so that its reference point lands on the
// typed point, or, relatively, by the typed displacement. It starts on the lower-left point.
// A pick change rewrites the shown point only while the page is not relative (a typed
// displacement survives it); a reference button or the relative box always rewrites it.

#include "commands/TransPage.h"

class CDlgTransPosition : public CRefPointPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2040;

    explicit CDlgTransPosition(QWidget* parent = nullptr);

    // With the relative flag the full offset of the point (0, 0 for the centre), else the
    // point of the box.
    Pt2d GetReference(const Box2d& box) const override;
    bool Apply(bool copy) override;

protected:
    bool OnInitDialog() override;
};
