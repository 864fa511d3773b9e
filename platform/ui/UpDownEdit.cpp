#include "platform/ui/UpDownEdit.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QWheelEvent>

CUpDownEdit::CUpDownEdit(QWidget* parent)
    : QLineEdit(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_pUp, m_pDown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        b->setAutoRepeat(true);
    }
    connect(m_pUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
    setTextMargins(0, 0, 16, 0);
}

void CUpDownEdit::StepBy(int delta)
{
    if (!isEnabled() || isReadOnly() || delta == 0)
        return;
    emit Stepped(delta > 0 ? 1 : -1);
}

void CUpDownEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        StepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CUpDownEdit::wheelEvent(QWheelEvent* event)
{
    if (hasFocus() && event->angleDelta().y() != 0) {
        StepBy(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::wheelEvent(event);
}

void CUpDownEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const int w = 16;
    const int h = height() / 2;
    m_pUp->setGeometry(width() - w, 0, w, h);
    m_pDown->setGeometry(width() - w, h, w, height() - h);
}
