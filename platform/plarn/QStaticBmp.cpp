#include "platform/plarn/QStaticBmp.h"

#include <QPainter>

CQStaticBmp::CQStaticBmp(QWidget* parent) : QWidget(parent)
{
}

int CQStaticBmp::LoadBitmapsFile(const QString& path)
{
    QImage image;
    if (path.isEmpty() || !image.load(path))
        return 0;
    m_bitmap = std::move(image);
    if (m_nSizeMode == SIZE_TO_BITMAP)
        setFixedSize(m_bitmap.size());
    updateGeometry();
    update();
    return 1;
}

QSize CQStaticBmp::sizeHint() const
{
    return m_bitmap.isNull() ? QSize(0, 0) : m_bitmap.size();
}

void CQStaticBmp::paintEvent(QPaintEvent*)
{
    if (m_bitmap.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_bitmap);
}
