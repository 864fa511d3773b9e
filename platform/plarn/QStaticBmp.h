#pragma once

// A static picture control: shows one bitmap loaded from a file, drawn from the control's top-left
// corner at the picture's own size. Until a picture loads the control is empty and draws nothing.
// A failed load keeps the picture shown so far.

#include <QImage>
#include <QString>
#include <QWidget>

class CQStaticBmp : public QWidget
{
public:
    // How the control is sized; set before loading.
    enum SizeMode
    {
        SIZE_KEEP = 0,     // the control keeps the size its layout gives it
        SIZE_TO_BITMAP = 1 // the control takes the size of each picture loaded
    };

    explicit CQStaticBmp(QWidget* parent = nullptr);

    int m_nSizeMode = SIZE_KEEP;

    // Non-zero when the file was read as a picture (and replaced the one held so far).
    int LoadBitmapsFile(const QString& path);
    const QImage& GetBitmap() const { return m_bitmap; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};
