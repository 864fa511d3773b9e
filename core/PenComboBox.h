#pragma once

// Two small controls that show pens by their colour.
//
// CPenComboBox: the pen chooser of the hatch and spiral pages and the barcode dialog. Its owner
// adds one item per pen 0..255 ("%d"), so item index and pen number agree. Each item is drawn as
// a swatch in the colour of that pen of the current document's pen box, then the number; an item
// whose pen the box lacks (or with no pen box) stays undrawn.
//
// CColorSwatchButton: a button showing one colour (0xAARRGGBB, black after construction).

#include <QComboBox>
#include <QPushButton>

class QPainter;

// What one pen item is drawn with.
struct PenItemDraw
{
    QRect rect;               // the item rectangle
    int item = -1;            // item index = pen number; -1 draws nothing
    bool disabled = false;    // swatch and number in the inactive-caption text colour
    bool focus = false;       // the item has the focus
    bool focusChange = false; // drawn for a change of focus
};

class CPenComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CPenComboBox(QWidget* parent = nullptr);

    // Draws one pen item; returns false when nothing was drawn.
    bool DrawItem(QPainter& p, const PenItemDraw& d) const;
    // The swatch of an item rectangle: item height - 2 wide (1 when that is below 1), 2 pixels in.
    static QRect SwatchRect(const QRect& item);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CColorSwatchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CColorSwatchButton(QWidget* parent = nullptr);

    unsigned int GetColor() const { return m_nColor; }
    // Sets the colour and redraws.
    void SetColor(unsigned int color);

    // A push-button frame over rect (pushed while selected) with the colour inside, 2 pixels in.
    void DrawItem(QPainter& p, const QRect& rect, bool selected) const;

protected:
    // The whole button in its colour.
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned int m_nColor = 0xff000000;
};
