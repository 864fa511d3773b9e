#include "marking/LedCtrl.h"

#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>

namespace {

QPixmap LedPixmap(int state)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = state == CLedCtrl::STATE_GREEN ? QColor(0, 200, 0)
                          : state == CLedCtrl::STATE_RED ? QColor(220, 0, 0)
                                                         : QColor(160, 160, 160);
    p.setBrush(colour);
    p.setPen(Qt::darkGray);
    p.drawEllipse(1, 1, 12, 12);
    return pm;
}

} // namespace

CLedCtrl::CLedCtrl(QWidget* parent) : QLabel(parent)
{
    setFixedSize(16, 16);
}

void CLedCtrl::SetState(int state)
{
    if (state == m_nState)
        return;
    m_nState = state;
    ++m_nLoads;
    setPixmap(LedPixmap(state));
}

void CLedCtrl::SetBlink(int on, int colour)
{
    m_nBlinkColour = colour;
    if (!m_bBlinking && on) {
        m_blink.start(BLINK_MS, this);
        m_bBlinking = true;
    } else if (m_bBlinking && !on) {
        m_blink.stop();
        m_bBlinking = false;
    }
}

void CLedCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QLabel::timerEvent(event);
        return;
    }
    if (m_nState == STATE_GREEN || m_nState == STATE_RED)
        SetOff();
    else if (m_nBlinkColour == STATE_GREEN || m_nBlinkColour == STATE_RED)
        SetState(m_nBlinkColour);
}
