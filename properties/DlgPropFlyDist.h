#pragma once

// The encoder-distance page (template 2073) of the entity property panel: the distance one
// encoder-distance entity waits for, in the length unit, whose text stands beside it. Only Enter
// is the page's key. A distance that is no number is refused with a message, nothing applied.

#include "properties/PropPage.h"

class CDlgPropFlyDist : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2073;
    enum Ctrl { IDC_CAP_DIST = 1514, IDC_DIST = 1053, IDC_UNIT = 1315 };

    CDlgPropFlyDist();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    double m_dDist = 1000.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    bool m_bLoading = false;   // our own writes into the edit are no change of the operator
};
