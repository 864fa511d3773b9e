#pragma once

// A colour bar: a flat control filled with one colour. A click lets the operator choose another
// colour through the registered chooser (Qt's colour dialog unless a test registers its own).

#include <QRgb>
#include <QWidget>

#include <functional>

class CQStaticColorBar : public QWidget
{
public:
    // Returns true and sets the colour when the operator chose one.
    using Chooser = std::function<bool(QRgb& color, QWidget* parent)>;

    explicit CQStaticColorBar(QWidget* parent = nullptr);

    void SetColor(QRgb color);
    QRgb GetColor() const { return m_color; }
    // Runs the chooser as a click does.
    void ChooseColor();

    // An empty chooser restores Qt's colour dialog.
    static void SetChooser(Chooser chooser);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRgb m_color = qRgb(0, 0, 0);
};
