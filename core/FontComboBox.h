#pragma once

// The font list of the text pages and its preview. Each item carries a small mark of its font's
// kind. While the list is open, the preview popup draws its sample string in the font under the
// mouse; it stands below the combo box, beside it (m_bPreviewLeft set: to the left, or to the
// right when there is no room) or to the right of the widened list (clear).

#include <QComboBox>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

class QPainter;

class CTextPreviewWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PREVIEW_W = 200;
    static constexpr int PREVIEW_H = 40;
    // A stroke holds at most this many points in the preview; the rest of a longer one is not drawn.
    static constexpr int MAX_STROKE_POINTS = 1000;

    // A top-most tool popup, hidden until a list shows it.
    CTextPreviewWnd();

    int m_nFontID = 0;
    QString m_strSample = QStringLiteral("字体AaBbCc");
    QColor m_crBack = QColor(255, 255, 255);
    QColor m_crText = QColor(0, 0, 0);

    // The font by name (the font manager's); an unknown name shows the empty frame only.
    void SetFontName(const QString& name);
    QString GetFontName() const;

    // Draws text in font id into client: a frame in the text colour filled with the background,
    // then the glyphs clipped 2 pixels inside it. Without a font manager, for a negative id or an
    // unknown font nothing is drawn.
    void DrawSample(int id, const QString& text, QPainter& p, const QRect& client) const;

    // The sample's outlines in font units (Y up), the first line only; empty without a font
    // manager or font.
    static QPainterPath SamplePath(const QString& font, const QString& sample);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawTrueType(int id, const QString& text, QPainter& p, const QRect& r) const;
    void DrawJsf(int id, const QString& text, QPainter& p, const QRect& r) const;
    void DrawShx(int id, const QString& text, QPainter& p, const QRect& r) const;
};

class CFontComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The kind marks, chosen by the attribute bits in this order: JSF, dot-matrix, barcode,
    // anything else TrueType.
    enum FontMark { MARK_JSF = 0, MARK_DOTMATRIX, MARK_BARCODE, MARK_TRUETYPE };
    static constexpr int MARK_W = 22;
    static constexpr int MARK_H = 16;
    // Room the list keeps for the preview when it stands beside the list.
    static constexpr int LIST_MIN_W = 200;

    explicit CFontComboBox(QWidget* parent = nullptr);
    ~CFontComboBox() override;

    static FontMark MarkOf(int attrib);
    // The mark drawn for each kind (our own small pictures).
    static QPixmap MarkPixmap(FontMark mark);
    // The mark of the font an item names.
    static FontMark MarkOfName(const QString& font);

    // Null switches the preview off.
    void SetPreviewWnd(CTextPreviewWnd* wnd) { m_pPreviewWnd = wnd; }
    CTextPreviewWnd* GetPreviewWnd() const { return m_pPreviewWnd; }
    // 1: the preview stands beside the combo box rather than beside a widened list.
    void SetPreviewBeside(int beside) { m_bPreviewLeft = beside; }
    int IsPreviewBeside() const { return m_bPreviewLeft; }
    // Where the preview goes for a combo box at comboGlobal (its client rectangle on the screen).
    static QPoint PreviewPos(const QRect& comboGlobal, int previewLeft);

    // The combo box whose list is open (null when none).
    static CFontComboBox* GetOpenCombo();

    void showPopup() override;
    void hidePopup() override;

signals:
    // The list got the focus or opens: the owner sets the preview's sample now.
    void previewWanted();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowFontOf(int index);

    CTextPreviewWnd* m_pPreviewWnd = nullptr;
    int m_bPreviewLeft = 0;
    int m_bDropped = 0;
};
