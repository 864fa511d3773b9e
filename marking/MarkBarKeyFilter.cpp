#include "marking/MarkBarKeyFilter.h"

#include "marking/MarkBar.h"
#include "platform/fennix/Registry.h"

#include <QKeyEvent>

namespace {

int CommandOfKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_F1: return mods == Qt::NoModifier ? int(CMarkBar::IDC_LIGHT) : 0;
    case Qt::Key_F2: return mods == Qt::NoModifier ? int(CMarkBar::IDC_MARK) : 0;
    case Qt::Key_F3: return mods == Qt::NoModifier ? int(CMarkBar::IDC_PARAM) : 0;
    default: return 0;
    }
}

} // namespace

CMarkBarKeyFilter::CMarkBarKeyFilter(CMarkBar* bar) : m_pBar(bar) {}

bool CMarkBarKeyFilter::Acts() const
{
    return m_pBar && gf_GetMarkWnd() == m_pBar && !m_pBar->IsBusy();
}

bool CMarkBarKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!m_pBar || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride
                    && type != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (const int id = CommandOfKey(key)) {
        if (type == QEvent::ShortcutOverride) {
            // Claimed here, so the frame's shortcut does not run the command a second time.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress && !key->isAutoRepeat() && Acts())
            m_pBar->PostCommand(id);
        return true;
    }
    // Taken here, so that a key passed up from a child does not toggle the switch back.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && Acts()
        && (key->modifiers() & Qt::AltModifier)
        && (key->key() == Qt::Key_C || key->key() == Qt::Key_S)) {
        m_pBar->ToggleCheck(key->key() == Qt::Key_C ? CMarkBar::IDC_CONTINUOUS : CMarkBar::IDC_SELECTED);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
