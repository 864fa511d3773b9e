#include "core/FontComboBox.h"

#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/text/JsfFont.h"
#include "platform/fennix/config/Registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

CFontComboBox* s_pOpenCombo = nullptr;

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

// A dot of five pixels: the point and its four neighbours.
void DrawDot(QPainter& p, const QPoint& at)
{
    p.drawPoint(at);
    p.drawPoint(at + QPoint(1, 0));
    p.drawPoint(at + QPoint(-1, 0));
    p.drawPoint(at + QPoint(0, 1));
    p.drawPoint(at + QPoint(0, -1));
}

// Items with their kind's mark before the name.
class FontItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The names are the font manager's: without it there is nothing to show.
        if (!gf_GetFontMgr() || !index.isValid())
            return;
        const QRect r = option.rect;
        const bool enabled = option.state & QStyle::State_Enabled;
        QColor text = option.palette.color(QPalette::Text);
        QColor back = option.palette.color(QPalette::Base);
        if (!enabled)
            text = option.palette.color(QPalette::Disabled, QPalette::Text);
        p->fillRect(r, back);
        const QString name = index.data(Qt::DisplayRole).toString();
        const QRect mark(r.left() + 2, r.center().y() - CFontComboBox::MARK_H / 2, CFontComboBox::MARK_W,
                         CFontComboBox::MARK_H);
        p->drawPixmap(mark.topLeft() + QPoint(0, 1), CFontComboBox::MarkPixmap(CFontComboBox::MarkOfName(name)));
        const QRect textArea(mark.right() + 3, r.top(), r.right() - mark.right() - 2, r.height());
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
            back = option.palette.color(QPalette::Highlight);
            text = QColor(255 - back.red(), 255 - back.green(), 255 - back.blue());
        }
        p->fillRect(textArea, back);
        p->setPen(text);
        p->drawText(textArea.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    }
};

} // namespace

// --- preview ---------------------------------------------------------------------------------

CTextPreviewWnd::CTextPreviewWnd()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TextPreviewWnd"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(PREVIEW_W, PREVIEW_H);
}

void CTextPreviewWnd::SetFontName(const QString& name)
{
    CFontMgr* fm = gf_GetFontMgr();
    m_nFontID = fm ? fm->GetFontID(name) : -1;
    update();
}

QString CTextPreviewWnd::GetFontName() const
{
    CFontMgr* fm = gf_GetFontMgr();
    return fm ? fm->GetFontName(m_nFontID) : QString();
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
    DrawSample(m_nFontID, m_strSample, p, rect());
}

void CTextPreviewWnd::DrawSample(int id, const QString& text, QPainter& p, const QRect& client) const
{
    CFontMgr* fm = gf_GetFontMgr();
    if (!fm || id < 0 || !fm->GetFontRecord(id))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(m_crText, 0));
    p.setBrush(m_crBack);
    p.drawRect(client.adjusted(0, 0, -1, -1));
    const QRect r = client.adjusted(2, 2, -2, -2);
    p.setClipRect(r);
    p.setBrush(Qt::NoBrush);
    const int attrib = fm->GetFontAttrib(id);
    if (attrib & FONTATTR_TRUETYPE)
        DrawTrueType(id, text, p, r);
    else if (attrib & (FONTATTR_JSF | FONTATTR_DOTMATRIX))
        DrawJsf(id, text, p, r.adjusted(2, 2, -2, -2));
    else if (attrib & FONTATTR_SHX)
        DrawShx(id, text, p, r.adjusted(2, 2, -2, -2));
    // Barcode fonts: the frame only.
    p.restore();
}

void CTextPreviewWnd::DrawTrueType(int id, const QString& text, QPainter& p, const QRect& r) const
{
    CFontMgr* fm = gf_GetFontMgr();
    FontMetrics m;
    if (!fm->GetMetrics(id, m) || m.m_dLineHeight <= 0.0)
        return;
    // The line's full height fills the rectangle; the text starts at its top left.
    const double scale = r.height() / m.m_dLineHeight;
    QPainterPath path;
    double x = 0.0;
    for (char32_t code : text.toUcs4()) {
        if (x * scale >= r.width())
            break;
        const FontGlyph* g = fm->GetGlyph(id, code, false, false);
        if (!g)
            return;
        AddGlyph(path, *g, x);
        x += g->m_dAdvance;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.left(), r.top() + (m.m_dLineHeight - m.m_dDescent) * scale);
    p.scale(scale, -scale);
    p.fillPath(path, m_crText);
    p.restore();
}

void CTextPreviewWnd::DrawJsf(int id, const QString& text, QPainter& p, const QRect& r) const
{
    const FontRecord* rec = gf_GetFontMgr()->GetFontRecord(id);
    QFile f(rec->m_strFile[0]);
    if (!f.open(QIODevice::ReadOnly) || f.size() > CFontMgr::MAX_FONT_FILE)
        return;
    const QByteArray data = f.readAll();
    JSF_FontHeader h;
    if (!IsJsfFont(data, h) || h.m_nMaxCode == 0)
        return;
    const double scale = r.height() / double(h.m_fDesignHeight);
    const double wide = h.m_fWideAdvance * scale;
    const double narrow = h.m_fNarrowAdvance * scale;
    auto pixel = [&](const Pt2d& pt, double penX) {
        return QPoint(r.left() + qRound(pt.x * scale + penX), r.top() + r.height() - qRound(pt.y * scale));
    };
    double penX = 10.0;
    for (char32_t code : text.toUcs4()) {
        if (code <= h.m_nMaxCode) {
            JsfGlyph g;
            bool cut = false;
            ReadJsfGlyph(data, h, quint32(code), g, &cut);
            for (const JsfStroke& st : g.m_strokes) {
                const size_t n = std::min<size_t>(st.m_pts.size(), MAX_STROKE_POINTS);
                if (st.m_nKind == JSF_POINTS) {
                    for (size_t k = 0; k < n; ++k)
                        DrawDot(p, pixel(st.m_pts[k], penX));
                } else {
                    QPolygon line;
                    for (size_t k = 0; k < n; ++k)
                        line << pixel(st.m_pts[k], penX);
                    p.drawPolyline(line);
                }
            }
            // A stroke header the file cuts short ends the whole sample.
            if (cut)
                return;
        }
        // Codes above 255 take the wide advance, drawn or not.
        penX += code > 255 ? wide : narrow;
        if (penX >= r.width())
            break;
    }
}

void CTextPreviewWnd::DrawShx(int id, const QString& text, QPainter& p, const QRect& r) const
{
    CFontMgr* fm = gf_GetFontMgr();
    FontMetrics m;
    if (!fm->GetMetrics(id, m) || m.m_dCapHeight <= 0.0)
        return;
    // The capitals take nine tenths of the rectangle.
    const double scale = r.height() * 0.9 / m.m_dCapHeight;
    double penX = 0.0;
    for (char32_t code : text.toUcs4()) {
        const FontGlyph* g = fm->GetGlyph(id, code, false, false);
        if (!g)
            return;
        auto pixel = [&](const Pt2d& pt) {
            return QPoint(r.left() + qRound(pt.x * scale + penX), r.top() + r.height() - qRound(pt.y * scale));
        };
        for (const auto& s : g->m_strokes) {
            QPolygon line;
            for (size_t k = 0; k < s.size() && k < size_t(MAX_STROKE_POINTS); ++k)
                line << pixel(s[k]);
            p.drawPolyline(line);
        }
        for (const Pt2d& d : g->m_dots)
            p.drawPoint(pixel(d));
        penX += g->m_dAdvance * scale;
        if (penX >= r.width())
            break;
    }
}

// --- list ----------------------------------------------------------------------------------------

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new FontItemDelegate(this));
    // The mouse over an item shows that item's font.
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int index) { ShowFontOf(index); });
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (m_bDropped)
            ShowFontOf(index);
    });
}

CFontComboBox::~CFontComboBox()
{
    if (s_pOpenCombo == this)
        s_pOpenCombo = nullptr;
}

CFontComboBox* CFontComboBox::GetOpenCombo()
{
    return s_pOpenCombo;
}

CFontComboBox::FontMark CFontComboBox::MarkOf(int attrib)
{
    if (attrib & FONTATTR_JSF)
        return MARK_JSF;
    if (attrib & FONTATTR_DOTMATRIX)
        return MARK_DOTMATRIX;
    if (attrib & FONTATTR_BARCODE)
        return MARK_BARCODE;
    return MARK_TRUETYPE;
}

CFontComboBox::FontMark CFontComboBox::MarkOfName(const QString& font)
{
    CFontMgr* fm = gf_GetFontMgr();
    return MarkOf(fm ? fm->GetFontAttrib(fm->GetFontID(font)) : 0);
}

QPixmap CFontComboBox::MarkPixmap(FontMark mark)
{
    static QPixmap marks[4];
    QPixmap& pm = marks[mark];
    if (!pm.isNull())
        return pm;
    pm = QPixmap(MARK_W, MARK_H);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont font = QApplication::font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    const QRect all(0, 0, MARK_W, MARK_H);
    switch (mark) {
    case MARK_JSF:
        p.setPen(QColor(0, 96, 160));
        p.drawText(all, Qt::AlignCenter, QStringLiteral("JS"));
        break;
    case MARK_DOTMATRIX:
        // "DM" in dots: the letters drawn, then every other pixel column cleared.
        p.setPen(QColor(128, 0, 128));
        p.drawText(all, Qt::AlignCenter, QStringLiteral("DM"));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        for (int x = 1; x < MARK_W; x += 2)
            p.drawLine(x, 0, x, MARK_H);
        break;
    case MARK_BARCODE:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int x = 2, k = 0; x < MARK_W - 2; x += (k % 3 == 0 ? 3 : 2), ++k)
            p.drawRect(x, 2, k % 3 == 0 ? 2 : 1, MARK_H - 4);
        break;
    case MARK_TRUETYPE:
        p.setPen(QColor(160, 96, 0));
        p.drawText(all, Qt::AlignCenter, QStringLiteral("TT"));
        break;
    }
    return pm;
}

QPoint CFontComboBox::PreviewPos(const QRect& g, int previewLeft)
{
    const int y = g.bottom() + 1;
    if (previewLeft)
        return QPoint(g.left() > CTextPreviewWnd::PREVIEW_W ? g.left() - CTextPreviewWnd::PREVIEW_W : g.right() + 1, y);
    return QPoint(g.right() + 1 + 90, y);
}

void CFontComboBox::focusInEvent(QFocusEvent* event)
{
    emit previewWanted();
    QComboBox::focusInEvent(event);
}

void CFontComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QString name = opt.currentText;
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() < 0 || !gf_GetFontMgr())
        return;
    const QRect mark(edit.left() + 2, edit.center().y() - MARK_H / 2, MARK_W, MARK_H);
    p.drawPixmap(mark.topLeft() + QPoint(0, 1), MarkPixmap(MarkOfName(name)));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(QRect(mark.right() + 5, edit.top(), edit.right() - mark.right() - 4, edit.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}

void CFontComboBox::showPopup()
{
    emit previewWanted();
    s_pOpenCombo = this;
    if (!m_bPreviewLeft && view())
        view()->setMinimumWidth(LIST_MIN_W + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    QComboBox::showPopup();
    m_bDropped = 1;
    if (m_pPreviewWnd && !m_pPreviewWnd->isVisible()) {
        m_pPreviewWnd->resize(CTextPreviewWnd::PREVIEW_W, CTextPreviewWnd::PREVIEW_H);
        m_pPreviewWnd->move(PreviewPos(QRect(mapToGlobal(QPoint(0, 0)), size()), m_bPreviewLeft));
        m_pPreviewWnd->show();
        m_pPreviewWnd->raise();
    }
    ShowFontOf(currentIndex());
}

void CFontComboBox::hidePopup()
{
    if (s_pOpenCombo == this)
        s_pOpenCombo = nullptr;
    if (m_bDropped) {
        m_bDropped = 0;
        if (m_pPreviewWnd)
            m_pPreviewWnd->hide();
    }
    QComboBox::hidePopup();
}

void CFontComboBox::ShowFontOf(int index)
{
    if (!m_pPreviewWnd || !m_bDropped || index < 0)
        return;
    m_pPreviewWnd->SetFontName(itemText(index));
}
