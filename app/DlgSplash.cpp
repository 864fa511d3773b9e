#include "app/DlgSplash.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CDlgSplash::CDlgSplash(QWidget* parent) : CDialog(IDD, parent)
{
}

bool CDlgSplash::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!LoadBitmapFile(gf_GetWorkFile(QStringLiteral("res/Logo.bmp")))
        && !LoadBitmapFile(gf_GetWorkFile(QStringLiteral("Logo.bmp"))))
        LoadBitmapFile(QString::fromLatin1(RESOURCE_BITMAP));
    return true;
}

int CDlgSplash::LoadBitmapFile(const QString& path)
{
    QImage image;
    if (!image.load(path))
        return 0;
    m_bitmap = std::move(image);
    return 1;
}

void CDlgSplash::Show(QWidget* parent)
{
    if (!Create(parent))
        return;
    // Create made it an ordinary dialog of parent.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(m_bitmap.size());
    // The frame is not on the screen yet at start-up: centre on the desktop then.
    QRect area;
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
    show();
    repaint();
}

void CDlgSplash::Close()
{
    if (!IsCreated())
        return;
    SetTimer(CLOSE_TIMER, CLOSE_DELAY_MS);
}

void CDlgSplash::OnTimer(int)
{
    KillTimer(CLOSE_TIMER);
    DestroyWindow();
    if (QWidget* frame = gf_GetMainFrame())
        frame->repaint();
}

void CDlgSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_bitmap);
}
