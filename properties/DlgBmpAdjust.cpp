#include "properties/DlgBmpAdjust.h"

#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/config/Language.h"
#include "properties/DlgBmpPowerMap.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

CDlgBmpAdjust::CDlgBmpAdjust(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QHBoxLayout(this);
    m_pFrame = new QFrame(this);
    m_pFrame->setFrameStyle(QFrame::Box);
    m_pFrame->setMinimumSize(260, 280);
    m_pFrame->installEventFilter(this);
    Bind(IDC_PREVIEW, m_pFrame);
    box->addWidget(m_pFrame, 1);
    auto* right = new QGridLayout;
    int row = 0;
    for (int id : {IDC_MIRRORX, IDC_MIRRORY, IDC_INVERT, IDC_GRAY, IDC_DITHER, IDC_LIGHTEN})
        right->addWidget(AddCheck(id, QString()), row++, 0, 1, 2);
    right->addWidget(AddStatic(IDC_CAP_BRIGHT, QString()), row, 0);
    right->addWidget(AddEdit(IDC_BRIGHT), row++, 1);
    right->addWidget(AddSlider(IDC_BRIGHT_SLIDER, 0, 200), row++, 0, 1, 2);
    right->addWidget(AddStatic(IDC_CAP_CONTRAST, QString()), row, 0);
    right->addWidget(AddEdit(IDC_CONTRAST), row++, 1);
    right->addWidget(AddSlider(IDC_CONTRAST_SLIDER, 0, 200), row++, 0, 1, 2);
    right->setRowStretch(row++, 1);
    right->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")), row, 0, 1, 2);
    box->addLayout(right);

    for (int id : {IDC_INVERT, IDC_GRAY, IDC_DITHER, IDC_MIRRORX, IDC_MIRRORY})
        HandleClick(id, [this] { OnSwitch(); });
    HandleClick(IDC_LIGHTEN, [this] { OnLighten(); });
    HandleControl(IDC_BRIGHT, EN_CHANGE, [this] { OnTyped(IDC_BRIGHT, IDC_BRIGHT_SLIDER, m_dBright); });
    HandleControl(IDC_CONTRAST, EN_CHANGE, [this] { OnTyped(IDC_CONTRAST, IDC_CONTRAST_SLIDER, m_dContrast); });
    auto* bright = GetDlgItem<QSlider>(IDC_BRIGHT_SLIDER);
    auto* contrast = GetDlgItem<QSlider>(IDC_CONTRAST_SLIDER);
    connect(bright, &QSlider::sliderReleased, this, [this] { OnBrightReleased(); });
    connect(contrast, &QSlider::sliderReleased, this, [this] { OnContrastReleased(); });
    // Keys and clicks on the groove move the slider without a drag: they count as a release.
    connect(bright, &QSlider::valueChanged, this, [this, bright] {
        if (!m_bQuiet && !bright->isSliderDown())
            OnBrightReleased();
    });
    connect(contrast, &QSlider::valueChanged, this, [this, contrast] {
        if (!m_bQuiet && !contrast->isSliderDown())
            OnContrastReleased();
    });
}

void CDlgBmpAdjust::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_LIGHTEN, m_bLighten);
    DDX_Check(pDX, IDC_DITHER, m_bDither);
    DDX_Check(pDX, IDC_GRAY, m_bGrey);
    DDX_Check(pDX, IDC_INVERT, m_bInvert);
    DDX_Check(pDX, IDC_MIRRORX, m_bMirrorX);
    DDX_Check(pDX, IDC_MIRRORY, m_bMirrorY);
    DDX_Text(pDX, IDC_BRIGHT, m_dBright);
    DDV_MinMaxDouble(pDX, m_dBright, -1.0, 1.0);
    DDX_Text(pDX, IDC_CONTRAST, m_dContrast);
    DDV_MinMaxDouble(pDX, m_dContrast, -1.0, 1.0);
}

bool CDlgBmpAdjust::OnInitDialog()
{
    m_bQuiet = true;
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("BITMAP", "Bitmap"));
    SetDlgItemText(IDC_MIRRORX, gf_Str("MIRROR", "Mirror") + "X");
    SetDlgItemText(IDC_MIRRORY, gf_Str("MIRROR", "Mirror") + "Y");
    SetDlgItemText(IDC_INVERT, gf_Str("INVERT", "Invert"));
    SetDlgItemText(IDC_GRAY, gf_Str("GRAY", "Gray"));
    SetDlgItemText(IDC_DITHER, gf_Str("DITHER", "Dither"));
    SetDlgItemText(IDC_LIGHTEN, gf_Str("LIGHTEN", "Lighten"));
    SetDlgItemText(IDC_CAP_BRIGHT, gf_Str("BRIGHT", "Brightness"));
    SetDlgItemText(IDC_CAP_CONTRAST, gf_Str("CONTRAST", "Contrast"));
    ShowLighten();
    SetDlgItemInt(IDC_BRIGHT_SLIDER, SliderPos(m_dBright));
    SetDlgItemInt(IDC_CONTRAST_SLIDER, SliderPos(m_dContrast));
    m_bQuiet = false;
    MakePreview();
    return true;
}

void CDlgBmpAdjust::ShowLighten()
{
    for (int id : {IDC_BRIGHT, IDC_CONTRAST, IDC_CAP_BRIGHT, IDC_CAP_CONTRAST, IDC_BRIGHT_SLIDER, IDC_CONTRAST_SLIDER})
        ShowDlgItem(id, m_bLighten != 0);
}

void CDlgBmpAdjust::MakePreview()
{
    m_preview = m_pImage ? *m_pImage : CDIB();
    int flags = 0;
    const struct { int on; int bit; } bits[] = {
        {m_bMirrorX, CEntBitmap::BMP_MIRRORX}, {m_bMirrorY, CEntBitmap::BMP_MIRRORY},
        {m_bInvert, CEntBitmap::BMP_INVERT},   {m_bGrey, CEntBitmap::BMP_GRAY},
        {m_bLighten, CEntBitmap::BMP_LIGHTEN}, {m_bDither, CEntBitmap::BMP_DITHER},
    };
    for (const auto& b : bits)
        if (b.on)
            flags |= b.bit;
    CEntBitmap::ProcessImage(m_preview, flags, m_dBright, m_dContrast);
    if (m_pFrame)
        m_pFrame->update();
}

void CDlgBmpAdjust::OnSwitch()
{
    UpdateData(true);
    MakePreview();
}

void CDlgBmpAdjust::OnLighten()
{
    UpdateData(true);
    ShowLighten();
    MakePreview();
}

void CDlgBmpAdjust::OnTyped(int editId, int sliderId, double& value)
{
    if (m_bQuiet)
        return;
    bool ok = false;
    const double v = GetDlgItemDouble(editId, &ok);
    // A half-typed or refused value waits: OK checks it.
    if (!ok || !std::isfinite(v) || v < -1.0 || v > 1.0)
        return;
    value = v;
    m_bQuiet = true;
    SetDlgItemInt(sliderId, SliderPos(v));
    m_bQuiet = false;
    MakePreview();
}

void CDlgBmpAdjust::OnBrightReleased()
{
    const int s = GetDlgItemInt(IDC_BRIGHT_SLIDER);
    if (s < 0 || s > 200)
        return;
    m_dBright = SliderValue(s);
    m_bQuiet = true;
    UpdateData(false);
    m_bQuiet = false;
    MakePreview();
}

void CDlgBmpAdjust::OnContrastReleased()
{
    const int s = GetDlgItemInt(IDC_CONTRAST_SLIDER);
    if (s < 0 || s > 200)
        return;
    m_dContrast = SliderValue(s);
    m_bQuiet = true;
    UpdateData(false);
    m_bQuiet = false;
    MakePreview();
}

bool CDlgBmpAdjust::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame && event->type() == QEvent::Paint) {
        const bool handled = CDialog::eventFilter(watched, event);
        const QRect r = m_pFrame->contentsRect().adjusted(2, 2, -2, -2);
        QPainter painter(m_pFrame);
        painter.fillRect(r, m_pFrame->palette().button());
        if (m_preview.IsValid())
            m_preview.DrawDIB(&painter,
                              CDlgBmpPowerMap::ImageRect(r, QSize(m_preview.GetWidth(), m_preview.GetHeight())));
        return handled;
    }
    return CDialog::eventFilter(watched, event);
}
