#pragma once

// A label whose text wraps where the width ends, between words where it can and inside one where
// it must (a path has no spaces), so that the whole text shows at whatever width its row gives
// it: it asks for the height its text needs at its width. Its tooltip holds the whole text.

#include <QLabel>

class CWrapLabel : public QLabel
{
public:
    explicit CWrapLabel(QWidget* parent = nullptr);

    void SetWholeText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
