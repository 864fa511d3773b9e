#pragma once

// The Shear page (template 2044): shears the pick along X and then along Y by two angles
// (degrees) about its reference point (the centre at first). An angle of 90 degrees (no finite
// shear) is refused with a message.

#include "commands/TransPage.h"

class CDlgTransShear : public CTransPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2044;
    enum { IDC_TITLE_SHEAR = 1276, IDC_DEGX = 1277, IDC_DEGY = 1278 };

    explicit CDlgTransShear(QWidget* parent = nullptr);

    bool Apply(bool copy) override;

protected:
    bool OnInitDialog() override;
};
