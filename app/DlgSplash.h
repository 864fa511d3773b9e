#pragma once

#include "platform/ui/Dialog.h"

#include <QImage>

// The start-up picture: a window without border or caption, the size of its picture, shown
// centred from the main frame's creation until a quarter of a second after Close. The picture is
// the work directory's "res/Logo.bmp", else its "Logo.bmp", else the one built into the program.
// The object outlives its window: the frame deletes it.
class CDlgSplash : public CDialog
{
    Q_OBJECT
public:
    enum { IDD = 211 };
    // The timer that ends the window after Close, and its delay.
    static constexpr int CLOSE_TIMER = 1;
    static constexpr int CLOSE_DELAY_MS = 250;
    // The picture built into the program, for a work directory without one.
    static constexpr const char* RESOURCE_BITMAP = ":/res/213.bmp";

    explicit CDlgSplash(QWidget* parent = nullptr);

    // Creates the window over parent and shows it at once; nothing when it already exists.
    void Show(QWidget* parent);
    // Ends the window CLOSE_DELAY_MS later; nothing when there is no window.
    void Close();
    // Non-zero when the file was read; only then does it replace the picture held so far.
    int LoadBitmapFile(const QString& path);
    const QImage& GetBitmap() const { return m_bitmap; }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_bitmap;
};
