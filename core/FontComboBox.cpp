#include "core/FontComboBox.h"

#include "platform/fennix/FontMgr.h"
#include "platform/fennix/Registry.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int PREVIEW_W = 240;
constexpr int PREVIEW_H = 60;
// The preview draws one short line: more would not be read in a popup.
constexpr int MAX_SAMPLE_CHARS = 64;

void AddGlyph(QPainterPath& path, const FontGlyph& g, double x)
{
    for (const auto& c : g.m_contours) {
        if (c.empty())
            continue;
        path.moveTo(x + c[0].x, c[0].y);
        for (size_t i = 1; i + 2 < c.size(); i += 3)
            path.cubicTo(x + c[i].x, c[i].y, x + c[i + 1].x, c[i + 1].y, x + c[i + 2].x, c[i + 2].y);
        path.closeSubpath();
    }
    for (const auto& s : g.m_strokes) {
        if (s.empty())
            continue;
        path.moveTo(x + s[0].x, s[0].y);
        for (size_t i = 1; i < s.size(); ++i)
            path.lineTo(x + s[i].x, s[i].y);
    }
    for (const Pt2d& d : g.m_dots)
        path.addEllipse(QPointF(x + d.x, d.y), 8, 8);
}

} // namespace

CTextPreviewWnd::CTextPreviewWnd()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TextPreviewWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(PREVIEW_W, PREVIEW_H);
}

void CTextPreviewWnd::SetFontName(const QString& name)
{
    m_strFont = name;
    update();
}

QPainterPath CTextPreviewWnd::SamplePath(const QString& font, const QString& sample)
{
    QPainterPath path;
    CFontMgr* fm = gf_GetFontMgr();
    const int id = fm ? fm->GetFontID(font) : -1;
    if (id < 0)
        return path;
    QString line = sample.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    line.truncate(MAX_SAMPLE_CHARS);
    double x = 0.0;
    for (char32_t code : line.toUcs4()) {
        const FontGlyph* g = fm->GetGlyph(id, code, false, false);
        if (!g)
            return QPainterPath();
        AddGlyph(path, *g, x);
        x += g->m_dAdvance;
    }
    return path;
}

void CTextPreviewWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QPainterPath path = SamplePath(m_strFont, m_strSample);
    const QRectF box = path.boundingRect();
    if (path.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    const double margin = 6.0;
    const double s = std::min((width() - 2 * margin) / box.width(), (height() - 2 * margin) / box.height());
    p.setRenderHint(QPainter::Antialiasing);
    // Font units have Y up: the lowest ink sits on the bottom margin.
    p.translate(margin, height() - margin);
    p.scale(s, -s);
    p.translate(-box.left(), -box.top());
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::black);
    p.drawPath(path);
}

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int index) { ShowPreview(index); });
}

CFontComboBox::~CFontComboBox() = default;

void CFontComboBox::focusInEvent(QFocusEvent* event)
{
    emit previewWanted();
    QComboBox::focusInEvent(event);
}

void CFontComboBox::showPopup()
{
    emit previewWanted();
    QComboBox::showPopup();
    ShowPreview(currentIndex());
}

void CFontComboBox::hidePopup()
{
    if (m_pPreview)
        m_pPreview->hide();
    QComboBox::hidePopup();
}

void CFontComboBox::ShowPreview(int index)
{
    if (!m_pPreview || index < 0)
        return;
    m_pPreview->SetFontName(itemText(index));
    QPoint at;
    if (m_bBeside && view() && view()->isVisible())
        at = view()->mapToGlobal(QPoint(view()->width() + 2, 0));
    else
        at = mapToGlobal(QPoint(0, height() + 2));
    m_pPreview->move(at);
    m_pPreview->show();
    m_pPreview->raise();
}
