#include "properties/DlgBmpPowerMap.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/Language.h"
#include "platform/imbrel/DIB.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

CDlgBmpPowerMap::CDlgBmpPowerMap(QWidget* parent) : CDialog(IDD, parent)
{
    for (int i = 0; i < 256; ++i)
        m_greyTable[i] = (unsigned char)i;
    auto* box = new QHBoxLayout(this);
    m_pFrame = new QFrame(this);
    m_pFrame->setFrameStyle(QFrame::Box);
    m_pFrame->setMinimumSize(280, 280);
    m_pFrame->setMouseTracking(true);
    m_pFrame->installEventFilter(this);
    Bind(IDC_IMAGE, m_pFrame);
    box->addWidget(m_pFrame, 1);
    m_pList = new QTableWidget(256, 2, this);
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Bind(IDC_LIST, m_pList);
    box->addWidget(m_pList);
    auto* buttons = new QVBoxLayout;
    for (int id : {IDC_RESET, IDC_SETMIN, IDC_SETMAX, IDC_MODIFY})
        buttons->addWidget(AddButton(id, QString()));
    buttons->addStretch(1);
    buttons->addLayout(AddOkCancelRow(QStringLiteral("&OK"), QStringLiteral("&Cancel")));
    box->addLayout(buttons);

    HandleClick(IDC_RESET, [this] { OnReset(); });
    HandleClick(IDC_SETMIN, [this] { OnSetMin(); });
    HandleClick(IDC_SETMAX, [this] { OnSetMax(); });
    HandleClick(IDC_MODIFY, [this] { OnModify(); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this] { OnModify(); });
}

bool CDlgBmpPowerMap::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("POWERMAP", "Power map"));
    SetDlgItemText(IDC_RESET, gf_Str("RESET", "Reset"));
    SetDlgItemText(IDC_SETMIN, gf_Str("SETMINVALUE", "Set min value"));
    SetDlgItemText(IDC_SETMAX, gf_Str("SETMAXVALUE", "Set max value"));
    SetDlgItemText(IDC_MODIFY, gf_Str("MODIFY", "Modify"));
    m_pList->setHorizontalHeaderLabels({gf_Str("GRAY", "Gray"), gf_Str("POWER", "Power") + "%"});
    for (int i = 0; i < 256; ++i)
        m_pList->setItem(i, 0, new QTableWidgetItem(QString::asprintf("%d", i)));

    m_rcImage = QRect();
    if (m_pImage && m_pImage->IsValid()) {
        m_nMinGrey = 255;
        m_nMaxGrey = 0;
        for (int y = 0; y < m_pImage->GetHeight(); ++y)
            for (int x = 0; x < m_pImage->GetWidth(); ++x) {
                // Rows are darkness, so the range the picture uses is taken in darkness too.
                const int g = 255 - m_pImage->GetPixelGrayLever(x, y);
                m_nMinGrey = std::min(m_nMinGrey, g);
                m_nMaxGrey = std::max(m_nMaxGrey, g);
            }
    } else {
        m_nMinGrey = 0;
        m_nMaxGrey = 255;
    }
    const auto [lo, hi] = std::minmax_element(m_greyTable, m_greyTable + 256);
    m_dMinPower = *lo * 100.0 / 255.0;
    m_dMaxPower = *hi * 100.0 / 255.0;
    UpdateList();
    return true;
}

QString CDlgBmpPowerMap::PercentText(int row) const
{
    return QString::asprintf("%.1f", m_greyTable[row] * 100.0 / 255.0);
}

void CDlgBmpPowerMap::UpdateList()
{
    for (int i = 0; i < 256; ++i)
        m_pList->setItem(i, 1, new QTableWidgetItem(PercentText(i)));
}

QRect CDlgBmpPowerMap::ImageRect(const QRect& r, const QSize& image)
{
    int w = std::max(1, r.width()), h = std::max(1, r.height());
    if (r.width() >= image.width() && r.height() >= image.height()) {
        w = image.width();
        h = image.height();
    } else {
        const float a = float(w) / float(h);
        const float ratio = float(image.width()) / float(std::max(1, image.height()));
        if (a > ratio)
            w = std::max(1, int(ratio * h));
        else
            h = std::max(1, int(w / ratio));
    }
    w = std::min(w, r.width());
    h = std::min(h, r.height());
    return QRect(r.left() + r.width() / 2 - w / 2, r.top() + r.height() / 2 - h / 2, w, h);
}

void CDlgBmpPowerMap::DrawImage()
{
    if (!m_pImage || !m_pImage->IsValid())
        return;
    const QRect r = m_pFrame->contentsRect();
    QPainter painter(m_pFrame);
    painter.fillRect(r, m_pFrame->palette().button());
    m_rcImage = ImageRect(r, QSize(m_pImage->GetWidth(), m_pImage->GetHeight()));
    m_pImage->DrawDIB(&painter, m_rcImage);
}

bool CDlgBmpPowerMap::PixelFromPoint(const QPoint& p, int& px, int& py) const
{
    if (!m_pImage || !m_pImage->IsValid() || !m_rcImage.isValid() || m_rcImage.width() < 1 || m_rcImage.height() < 1)
        return false;
    const double fx = double(p.x() - m_rcImage.left()) / m_rcImage.width();
    const double fy = double(p.y() - m_rcImage.top()) / m_rcImage.height();
    px = std::clamp(int(m_pImage->GetWidth() * fx + 0.5), 0, m_pImage->GetWidth() - 1);
    py = std::clamp(int(m_pImage->GetHeight() * fy + 0.5), 0, m_pImage->GetHeight() - 1);
    return true;
}

void CDlgBmpPowerMap::OnMouseMove(const QPoint& p)
{
    int px = 0, py = 0;
    if (!PixelFromPoint(p, px, py))
        return;
    const int g = 255 - m_pImage->GetPixelGrayLever(px, py);
    SetWindowText(QString::asprintf("%s (x=%d,y=%d,g=%d) (%d,%d)", qUtf8Printable(gf_Str("POWERMAP", "Power map")), px,
                                    py, g, m_nMinGrey, m_nMaxGrey));
}

void CDlgBmpPowerMap::OnLButtonDown(const QPoint& p)
{
    int px = 0, py = 0;
    if (!PixelFromPoint(p, px, py))
        return;
    const int g = 255 - m_pImage->GetPixelGrayLever(px, py);
    m_pList->clearSelection();
    m_pList->selectRow(g);
    m_pList->scrollToItem(m_pList->item(g, 0), QAbstractItemView::EnsureVisible);
    m_pList->setFocus();
}

void CDlgBmpPowerMap::OnReset()
{
    for (int i = 0; i < 256; ++i) {
        double v = m_dMaxPower;
        if (i <= m_nMinGrey)
            v = m_dMinPower;
        else if (i < m_nMaxGrey)
            v = m_dMinPower + (m_dMaxPower - m_dMinPower) * (i - m_nMinGrey) / (m_nMaxGrey - m_nMinGrey);
        // v * 255 / 100 rather than v * 2.55, which falls just short of whole levels (90 % is 230).
        m_greyTable[i] = (unsigned char)std::clamp(int(v * 255.0 / 100.0 + 0.5), 0, 255);
    }
    UpdateList();
}

void CDlgBmpPowerMap::OnSetMin()
{
    QString value = PercentText(0);
    if (gf_DlgInputOne(value, gf_Str("SETMINVALUE", "Set min value"), QStringLiteral("0-%1").arg(m_nMinGrey),
                       QStringLiteral("%")) != IDOK)
        return;
    m_dMinPower = std::clamp(std::atof(value.toUtf8().constData()), 0.0, 100.0);
    OnReset();
}

void CDlgBmpPowerMap::OnSetMax()
{
    QString value = PercentText(255);
    if (gf_DlgInputOne(value, gf_Str("SETMAXVALUE", "Set max value"), QStringLiteral("%1-255").arg(m_nMaxGrey),
                       QStringLiteral("%")) != IDOK)
        return;
    m_dMaxPower = std::max(std::clamp(std::atof(value.toUtf8().constData()), 0.0, 100.0), m_dMinPower);
    OnReset();
}

void CDlgBmpPowerMap::OnModify()
{
    const QList<QTableWidgetSelectionRange> ranges = m_pList->selectedRanges();
    if (ranges.isEmpty())
        return;
    int first = 255;
    for (const QTableWidgetSelectionRange& r : ranges)
        first = std::min(first, r.topRow());
    QString value = PercentText(first);
    if (gf_DlgInputOne(value, gf_Str("MODIFY", "Modify"), QStringLiteral("0-255"), QStringLiteral("%")) != IDOK)
        return;
    const double v = std::clamp(std::atof(value.toUtf8().constData()), 0.0, 100.0);
    const int b = int(255 * v * 0.01);
    for (const QTableWidgetSelectionRange& r : ranges)
        for (int row = r.topRow(); row <= r.bottomRow(); ++row)
            m_greyTable[row] = (unsigned char)b;
    for (int i = 1; i < 256; ++i)
        if (m_greyTable[i] < m_greyTable[i - 1])
            m_greyTable[i] = m_greyTable[i - 1];
    UpdateList();
}

bool CDlgBmpPowerMap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pFrame) {
        switch (event->type()) {
        case QEvent::Paint: {
            const bool handled = CDialog::eventFilter(watched, event);
            DrawImage();
            return handled;
        }
        case QEvent::MouseMove:
            OnMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                OnLButtonDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        default:
            break;
        }
    }
    return CDialog::eventFilter(watched, event);
}
