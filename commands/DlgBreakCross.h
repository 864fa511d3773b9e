#pragma once

#include "platform/ui/Dialog.h"

// Asks the cross length of "Break cross point": the gap left in a curve at each crossing.
class CDlgBreakCross : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 10001, IDC_LABEL = 10000, IDC_CROSSLEN = 1403, IDC_UNIT = 1315, IDC_PICTURE = 10003 };

    explicit CDlgBreakCross(QWidget* parent = nullptr);

    double m_dCrossLen = 0.2;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
