#pragma once

// The wait-time page (template 2036) of the entity property panel: the wait of one timer
// entity in milliseconds. Apply names the copy "%.3fms" of the time. A wait time that is no
// number or below 0 is refused with a message and nothing is applied.

#include "properties/PropPage.h"

class CDlgPropTimer : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2036;
    enum Ctrl { IDC_CAP_WAITTIME = 1398, IDC_WAITTIME = 1400 };

    CDlgPropTimer();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    double m_dWaitTime = 0.0;   // milliseconds

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;

private:
    bool m_bLoading = false;   // our own writes into the edit are no change of the operator
};
