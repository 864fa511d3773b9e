#pragma once

// The operator pressing Cancel on the first progress window that shows, while this lives; the
// window's text is kept. Meanwhile the window shows at an import's first report and is
// cancelled as it shows, so a test does not depend on how fast the machine reads.

#include "core/ImportProgress.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPushButton>

class CProgressCancel : public QObject
{
public:
    CProgressCancel() { qApp->installEventFilter(this); }
    ~CProgressCancel() override
    {
        qApp->removeEventFilter(this);
        CImportProgress::SetShowAfter(m_nShowAfter);
    }
    CProgressCancel(const CProgressCancel&) = delete;
    CProgressCancel& operator=(const CProgressCancel&) = delete;
    // Empty while no progress window has shown.
    QString GetLabel() const { return m_label; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && m_label.isEmpty())
            if (auto* p = qobject_cast<QProgressDialog*>(o)) {
                m_label = p->labelText();
                if (auto* button = p->findChild<QPushButton*>())
                    button->click();
            }
        return false;
    }

private:
    int m_nShowAfter = CImportProgress::SetShowAfter(0);
    QString m_label;
};
