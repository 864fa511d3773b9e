#pragma once

// The choice of a scanner: one row per device ("vendor model (name)"), the last used one
// preselected. IDOK leaves the chosen device in m_strDevice.

#include "settings/ScanSource.h"

#include "platform/ui/Dialog.h"

class CDlgScanDevice : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2060, IDC_DEVICES = 1000 };
    CDlgScanDevice(const QList<ScanDevice>& devices, const QString& last, QWidget* parent = nullptr);

    QString m_strDevice;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QList<ScanDevice> m_devices;
};
