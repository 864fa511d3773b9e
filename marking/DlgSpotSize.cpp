#include "marking/DlgSpotSize.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double SPOT_DIAMETER_START = 0.05;
constexpr double MM_PER_INCH = 25.4;
constexpr double MIN_DIAMETER = 0.001;
constexpr double MIN_SPEED = 0.001;
constexpr double MIN_FREQUENCY = 1.0;
constexpr int SPOT_COUNT = 11;
constexpr double VISIBLE_UNITS = 5.0;

double g_dSpotDiameter = SPOT_DIAMETER_START;
bool g_bShownInInch = false;

} // namespace

// ---------------------------------------------------------------- preview

CSpotPreviewWnd::CSpotPreviewWnd(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(240, 120);
}

void CSpotPreviewWnd::UpdatePreview(double diameter, double speed, double frequency)
{
    diameter = std::max(MIN_DIAMETER, diameter);
    frequency = std::max(MIN_FREQUENCY, frequency);
    m_dStep = (speed / frequency) / (diameter / 2.0);
    m_centers.clear();
    for (int i = 0; i < SPOT_COUNT; ++i)
        m_centers.emplace_back((i - SPOT_COUNT / 2) * m_dStep, 0.0);
    update();
}

void CSpotPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const double w = std::max(1, width()), h = std::max(1, height());
    // Logical units per pixel: at least 5 units visible both ways.
    const double scale = std::max(VISIBLE_UNITS / w, VISIBLE_UNITS / h);
    p.translate(w / 2.0, h / 2.0);
    p.setPen(QPen(Qt::red, 1, Qt::DotLine));
    p.drawLine(QPointF(-w, 0), QPointF(w, 0));
    p.drawLine(QPointF(0, -h), QPointF(0, h));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const double r = 1.0 / scale;
    for (const Pt2d& c : m_centers)
        p.drawEllipse(QPointF(c.x / scale, -c.y / scale), r, r);
}

// ---------------------------------------------------------------- dialog

void CDlgSpotSize::ResetSpotDiameter()
{
    g_dSpotDiameter = SPOT_DIAMETER_START;
    g_bShownInInch = false;
}

double CDlgSpotSize::GetSpotDiameter()
{
    return g_dSpotDiameter;
}

CDlgSpotSize::CDlgSpotSize(QWidget* parent) : CDialog(IDD, parent)
{
    m_dDiameter = g_dSpotDiameter;
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!g_bShownInInch && cfg && cfg->m_nUnitType) {
        // The millimetre default is shown in inch once; afterwards the stored value is used.
        g_bShownInInch = true;
        m_dDiameter /= MM_PER_INCH;
    }

    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(AddStatic(IDC_CAP_DIAMETER, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_DIAMETER), 0, 1);
    grid->addWidget(AddStatic(IDC_UNIT_DIAMETER, QString()), 0, 2);
    grid->addWidget(AddStatic(IDC_CAP_SPEED, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_SPEED), 1, 1);
    grid->addWidget(AddStatic(IDC_UNIT_SPEED, QString()), 1, 2);
    grid->addWidget(AddSlider(IDC_SLIDER_SPEED, 0, 10000), 2, 0, 1, 3);
    grid->addWidget(AddStatic(IDC_CAP_FREQ, QString()), 3, 0);
    grid->addWidget(AddEdit(IDC_FREQ), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Hz"), this), 3, 2);
    grid->addWidget(AddSlider(IDC_SLIDER_FREQ, 1, 200000), 4, 0, 1, 3);
    box->addLayout(grid);
    m_pPreview = new CSpotPreviewWnd(this);
    Bind(IDC_PREVIEW, m_pPreview);
    box->addWidget(m_pPreview, 1);
    QHBoxLayout* buttons = AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel"));
    box->addLayout(buttons);

    HandleControl(IDC_DIAMETER, EN_CHANGE, [this] { OnChangeDiameter(); });
    HandleControl(IDC_SPEED, EN_CHANGE, [this] { OnChangeSpeed(); });
    HandleControl(IDC_FREQ, EN_CHANGE, [this] { OnChangeFrequency(); });
    HandleControl(IDC_SLIDER_SPEED, NM_RELEASEDCAPTURE, [this] { OnReleaseSpeedSlider(); });
    HandleControl(IDC_SLIDER_FREQ, NM_RELEASEDCAPTURE, [this] { OnReleaseFrequencySlider(); });
}

bool CDlgSpotSize::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QString dia = gf_Str("SPOTDIA", "Spot Diameter");
    SetWindowText(dia);
    SetDlgItemText(IDC_CAP_DIAMETER, dia);
    SetDlgItemText(IDC_CAP_SPEED, gf_Str("SPEED", "Speed"));
    SetDlgItemText(IDC_CAP_FREQ, gf_Str("FREQ", "Frequency"));
    const QString unit = gf_GetUnitStr();
    SetDlgItemText(IDC_UNIT_DIAMETER, unit);
    SetDlgItemText(IDC_UNIT_SPEED, unit + "/" + gf_Str("SECOND", "s"));
    // Each write raises the edit's change handling, which draws the preview.
    const double speed = m_dSpeed, frequency = m_dFrequency;
    SetDlgItemDouble(IDC_DIAMETER, m_dDiameter, 3);
    SetDlgItemDouble(IDC_SPEED, speed, 3);
    SetDlgItemExact(IDC_FREQ, QString::number(int(frequency)), frequency);
    SetRange(IDC_SLIDER_SPEED, 0, 10000);
    if (auto* s = GetDlgItem<QSlider>(IDC_SLIDER_SPEED))
        s->setValue(int(speed));
    SetRange(IDC_SLIDER_FREQ, 1, 200000);
    if (auto* s = GetDlgItem<QSlider>(IDC_SLIDER_FREQ))
        s->setValue(int(frequency));
    return true;
}

void CDlgSpotSize::OnChangeDiameter()
{
    m_dDiameter = std::max(MIN_DIAMETER, GetDlgItemNumber(IDC_DIAMETER));
    g_dSpotDiameter = m_dDiameter;
    UpdatePreview();
}

void CDlgSpotSize::OnChangeSpeed()
{
    m_dSpeed = std::max(MIN_SPEED, GetDlgItemNumber(IDC_SPEED));
    UpdatePreview();
}

void CDlgSpotSize::OnChangeFrequency()
{
    m_dFrequency = std::max(MIN_FREQUENCY, GetDlgItemNumber(IDC_FREQ));
    UpdatePreview();
}

void CDlgSpotSize::OnReleaseSpeedSlider()
{
    m_dSpeed = GetDlgItemInt(IDC_SLIDER_SPEED);
    SetDlgItemDouble(IDC_SPEED, m_dSpeed, 3);
}

void CDlgSpotSize::OnReleaseFrequencySlider()
{
    m_dFrequency = GetDlgItemInt(IDC_SLIDER_FREQ);
    SetDlgItemExact(IDC_FREQ, QString::number(int(m_dFrequency)), m_dFrequency);
}

void CDlgSpotSize::UpdatePreview()
{
    if (m_pPreview)
        m_pPreview->UpdatePreview(m_dDiameter, m_dSpeed, m_dFrequency);
}
