#include "core/NotifyEdit.h"

#include "platform/fennix/config/Registry.h"

#include <QKeyEvent>

CNotifyEdit::CNotifyEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { m_bChanged = true; });
}

bool CNotifyEdit::OnCmdMsg(int id)
{
    if (id != ID_NOTIFY_CHANGE)
        return false;
    Report();
    return true;
}

void CNotifyEdit::Report()
{
    if (!m_bChanged)
        return;
    m_bChanged = false;
    emit ValueChanged(this);
}

void CNotifyEdit::focusInEvent(QFocusEvent* event)
{
    m_bChanged = false;
    QLineEdit::focusInEvent(event);
}

void CNotifyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Report();
}

void CNotifyEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QWidget* view = gf_GetActiveWnd())
            view->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
