#include "camera/DlgCameraCalib.h"

#include "platform/fennix/config/Language.h"
#include "platform/ui/DataExchange.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

CDlgCameraCalib::CDlgCameraCalib(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("Camera"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(AddCheck(IDC_MIRRORX, QStringLiteral("X Mirror")), 0, 0);
    grid->addWidget(AddCheck(IDC_MIRRORY, QStringLiteral("Y Mirror")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("X"), this), 1, 0);
    grid->addWidget(AddEdit(IDC_X), 1, 1);
    grid->addWidget(AddStatic(IDC_UNIT_X, QStringLiteral("mm")), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y"), this), 2, 0);
    grid->addWidget(AddEdit(IDC_Y), 2, 1);
    grid->addWidget(AddStatic(IDC_UNIT_Y, QStringLiteral("mm")), 2, 2);
    grid->addWidget(AddStatic(IDC_CAP_WIDTH, QStringLiteral("Width")), 3, 0);
    grid->addWidget(AddEdit(IDC_WIDTH), 3, 1);
    grid->addWidget(AddStatic(IDC_UNIT_WIDTH, QStringLiteral("mm")), 3, 2);
    grid->addWidget(AddStatic(IDC_CAP_HEIGHT, QStringLiteral("Height")), 4, 0);
    grid->addWidget(AddEdit(IDC_HEIGHT), 4, 1);
    grid->addWidget(AddStatic(IDC_UNIT_HEIGHT, QStringLiteral("mm")), 4, 2);
    box->addLayout(grid);
    box->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")));
}

bool CDlgCameraCalib::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CAP_HEIGHT, gf_Str("HEIGHT", "Height"));
    SetDlgItemText(IDC_CAP_WIDTH, gf_Str("WIDTH", "Width"));
    const QString unit = gf_GetUnitStr();
    for (int id : {IDC_UNIT_X, IDC_UNIT_Y, IDC_UNIT_HEIGHT, IDC_UNIT_WIDTH})
        SetDlgItemText(id, unit);
    if (m_bCalibrated == 1) {
        SetWindowText(gf_Str("OFFSET", "Offset"));
        for (int id : {IDC_MIRRORX, IDC_MIRRORY, IDC_CAP_HEIGHT, IDC_CAP_WIDTH, IDC_UNIT_HEIGHT,
                       IDC_UNIT_WIDTH, IDC_WIDTH, IDC_HEIGHT})
            ShowDlgItem(id, false);
    }
    return true;
}

void CDlgCameraCalib::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_MIRRORX, m_nMirrorX);
    DDX_Check(pDX, IDC_MIRRORY, m_nMirrorY);
    DDX_Text(pDX, IDC_X, m_dX);
    DDX_Text(pDX, IDC_Y, m_dY);
    DDX_Text(pDX, IDC_HEIGHT, m_dHeight);
    DDX_Text(pDX, IDC_WIDTH, m_dWidth);
}
