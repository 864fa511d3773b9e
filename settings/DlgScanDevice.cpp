#include "settings/DlgScanDevice.h"

#include "platform/fennix/config/Language.h"

#include <QListWidget>
#include <QVBoxLayout>

CDlgScanDevice::CDlgScanDevice(const QList<ScanDevice>& devices, const QString& last, QWidget* parent)
    : CDialog(IDD, parent), m_strDevice(last), m_devices(devices)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddList(IDC_DEVICES));
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
    HandleControl(IDC_DEVICES, LBN_DBLCLK, [this] { OnOK(); });
}

bool CDlgScanDevice::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("SELECTSCANNER", QStringLiteral("Select scanner")));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    int sel = m_devices.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_devices.size(); ++i) {
        const ScanDevice& d = m_devices[i];
        AddString(IDC_DEVICES, QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name));
        if (d.name == m_strDevice)
            sel = i;
    }
    SetCurSel(IDC_DEVICES, sel);
    EnableDlgItem(IDOK, sel >= 0);
    return true;
}

void CDlgScanDevice::OnOK()
{
    const int sel = GetCurSel(IDC_DEVICES);
    if (sel < 0 || sel >= m_devices.size())
        return;
    m_strDevice = m_devices[sel].name;
    EndDialog(IDOK);
}
