#include "commands/DlgBreakCross.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// A line broken around a crossing line, the gap marked by two ticks and an arrow.
QPixmap BreakPicture()
{
    QPixmap pm(120, 60);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.drawLine(QPointF(60, 6), QPointF(60, 54));
    p.drawLine(QPointF(8, 30), QPointF(48, 30));
    p.drawLine(QPointF(72, 30), QPointF(112, 30));
    p.setPen(QPen(QColor(200, 40, 40), 1));
    p.drawLine(QPointF(48, 36), QPointF(48, 46));
    p.drawLine(QPointF(72, 36), QPointF(72, 46));
    p.drawLine(QPointF(48, 42), QPointF(72, 42));
    for (const double x : {48.0, 72.0}) {
        const double d = x < 60 ? 4 : -4;
        p.drawLine(QPointF(x, 42), QPointF(x + d, 40));
        p.drawLine(QPointF(x, 42), QPointF(x + d, 44));
    }
    return pm;
}

} // namespace

CDlgBreakCross::CDlgBreakCross(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QVBoxLayout(this);
    // The picture, the label and the field stand in one frame above the buttons.
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    QLabel* picture = AddStatic(IDC_PICTURE, QString());
    picture->setPixmap(BreakPicture());
    grid->addWidget(picture, 0, 0, 2, 1);
    grid->addWidget(AddStatic(IDC_LABEL, QStringLiteral("Cross length")), 0, 1, 1, 2);
    grid->addWidget(AddEdit(IDC_CROSSLEN), 1, 1);
    grid->addWidget(AddStatic(IDC_UNIT, QString()), 1, 2);
    box->addWidget(frame);
    box->addLayout(AddOkCancelRow(QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
    SetWindowText(QStringLiteral("Breakcross point"));
}

bool CDlgBreakCross::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("BREAKCROSSPOINT"), QStringLiteral("Break cross point")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&Ok")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    SetDlgItemText(IDC_LABEL, gf_Str(QStringLiteral("CROSSLEN"), QStringLiteral("Cross length")));
    SetDlgItemText(IDC_UNIT, gf_GetUnitStr());
    return true;
}

void CDlgBreakCross::DoDataExchange(CDataExchange* pDX)
{
    DDX_Length(pDX, IDC_CROSSLEN, m_dCrossLen);
}
