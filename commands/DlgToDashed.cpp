#include "commands/DlgToDashed.h"

#include "commands/EditNumbers.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A dashed line with the dash and the gap named, as the dialog's picture.
QLabel* MakePicture(QWidget* parent)
{
    auto* label = new QLabel(parent);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return label;
    QPixmap pm(180, 40);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 2));
    for (int x = 10; x + 30 <= 170; x += 50)
        p.drawLine(x, 26, x + 30, 26);
    p.setPen(Qt::black);
    p.drawText(QRect(10, 2, 30, 18), Qt::AlignCenter, QStringLiteral("L1"));
    p.drawText(QRect(40, 2, 20, 18), Qt::AlignCenter, QStringLiteral("L2"));
    p.end();
    label->setPixmap(pm);
    return label;
}

} // namespace

CDlgToDashed::CDlgToDashed(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(MakePicture(this));
    auto* grid = new QGridLayout;
    grid->addWidget(AddStatic(0, QStringLiteral("L1")), 0, 0);
    grid->addWidget(AddEdit(IDC_DASH), 0, 1);
    grid->addWidget(AddStatic(0, QStringLiteral("L2")), 1, 0);
    grid->addWidget(AddEdit(IDC_GAP), 1, 1);
    box->addLayout(grid);
    box->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
}

double CDlgToDashed::MinLength()
{
    return gf_MmToCfgUnit(MIN_LENGTH_MM);
}

bool CDlgToDashed::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemDouble(IDC_DASH, m_dDashLen, 2);
    SetDlgItemDouble(IDC_GAP, m_dGapLen, 2);
    SetWindowText(gf_Str(QStringLiteral("MENU_EDIT_TODASHED"), QStringLiteral("To Dashed")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    return true;
}

void CDlgToDashed::OnOK()
{
    m_dDashLen = gf_NumberAtLeast(this, IDC_DASH, MinLength());
    m_dGapLen = gf_NumberAtLeast(this, IDC_GAP, MinLength());
    CDialog::OnOK();
}
