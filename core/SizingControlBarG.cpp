#include "core/SizingControlBarG.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// The close button's cross, drawn in the button text colour of the band.
QIcon CloseIcon(const QColor& colour)
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(colour, 1.6));
    p.drawLine(2, 2, 8, 8);
    p.drawLine(8, 2, 2, 8);
    return QIcon(pm);
}

// The title, written upwards while the band is a strip at the bar's left.
class CaptionLabel : public QLabel
{
public:
    explicit CaptionLabel(QWidget* parent) : QLabel(parent) {}

    void SetUpward(bool upward)
    {
        if (upward == m_bUpward)
            return;
        m_bUpward = upward;
        updateGeometry();
        update();
    }
    bool IsUpward() const { return m_bUpward; }

    QSize sizeHint() const override { return Turned(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return Turned(QLabel::minimumSizeHint()); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_bUpward) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        // From the bottom of the strip upwards, clipped to it.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(3, 0, height() - 3, width()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QSize Turned(const QSize& s) const { return m_bUpward ? QSize(s.height(), s.width()) : s; }

    bool m_bUpward = false;
};

} // namespace

CSizingControlBarG::CSizingControlBarG()
{
    m_pBand = new QWidget(this);
    m_pBand->setAutoFillBackground(true);
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, m_pBand);
    layout->setContentsMargins(4, 1, 1, 1);
    layout->setSpacing(2);
    m_pTitle = new CaptionLabel(m_pBand);
    layout->addWidget(m_pTitle, 1);
    m_pClose = new QToolButton(m_pBand);
    m_pClose->setAutoRaise(true);
    m_pClose->setFocusPolicy(Qt::NoFocus);
    m_pClose->setIcon(CloseIcon(palette().color(QPalette::ButtonText)));
    m_pClose->setIconSize(QSize(11, 11));
    layout->addWidget(m_pClose);
    setTitleBarWidget(m_pBand);
    connect(this, &QWidget::windowTitleChanged, m_pTitle, &QLabel::setText);
    connect(m_pClose, &QToolButton::clicked, this, &QWidget::hide);
    connect(this, &QDockWidget::dockLocationChanged, this, [this] { PlaceCaption(); });
    connect(this, &QDockWidget::topLevelChanged, this, [this] { PlaceCaption(); });
}

bool CSizingControlBarG::IsCaptionUpright() const
{
    return !static_cast<const CaptionLabel*>(m_pTitle)->IsUpward();
}

void CSizingControlBarG::PlaceCaption()
{
    // Docked at the top or bottom the band is a strip at the left with the title written upwards
    // and the close button at its top; elsewhere a band across the top.
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    const Qt::DockWidgetArea area = frame && !isFloating() ? frame->dockWidgetArea(this) : Qt::NoDockWidgetArea;
    const bool strip = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    if (strip == bool(features() & QDockWidget::DockWidgetVerticalTitleBar))
        return;
    setFeatures(strip ? features() | QDockWidget::DockWidgetVerticalTitleBar
                      : features() & ~QDockWidget::DockWidgetVerticalTitleBar);
    auto* layout = static_cast<QBoxLayout*>(m_pBand->layout());
    layout->setDirection(strip ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    layout->setContentsMargins(strip ? QMargins(1, 1, 1, 4) : QMargins(4, 1, 1, 1));
    static_cast<CaptionLabel*>(m_pTitle)->SetUpward(strip);
}

bool CSizingControlBarG::ShowsCaption() const
{
    return !isFloating();
}
