#pragma once

// The operator pressing Cancel on the first progress window that shows, while this lives; the
// window's text is kept.

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

class CProgressCancel
{
public:
    CProgressCancel()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && m_label.isEmpty()) {
                    m_label = p->labelText();
                    if (auto* button = p->findChild<QPushButton*>())
                        button->click();
                }
        });
        m_timer.start(5);
    }
    // Empty while no progress window has shown.
    QString GetLabel() const { return m_label; }

private:
    QTimer m_timer;
    QString m_label;
};
