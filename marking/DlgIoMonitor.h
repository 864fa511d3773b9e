#pragma once

// The "IO" window: the board's 16 inputs (red when set) and 16 outputs (green when set).

#include "platform/ui/Dialog.h"

class CLedCtrl;

class CDlgIoMonitor : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 368, IDC_IN0 = 3203, IDC_OUT0 = 3219, IDC_INLABEL = 3235, IDC_OUTLABEL = 3236 };

    explicit CDlgIoMonitor(QWidget* parent = nullptr);

    void Update(unsigned short inputs, unsigned short outputs);
    CLedCtrl* GetInputLed(int i) const;
    CLedCtrl* GetOutputLed(int i) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void closeEvent(QCloseEvent* event) override;
};
