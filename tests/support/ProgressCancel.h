#pragma once

// The operator pressing Cancel on the first progress window that shows, while this lives; the
// window's text is kept. Meanwhile the window shows at an import's first report and is
// cancelled as it shows, so a test does not depend on how fast the machine reads. Made with a
// share, Cancel is pressed instead once a report tells that share or more, as the work goes on
// after that report (so the press is seen at the next one, if any); the reports are counted.

#include "core/ImportProgress.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>

class CProgressCancel : public QObject
{
public:
    CProgressCancel() { qApp->installEventFilter(this); }
    explicit CProgressCancel(double atShare) : m_dAtShare(atShare)
    {
        qApp->installEventFilter(this);
        m_oldWatch = CImportProgress::SetReportWatch([this](double share) { OnReport(share); });
    }
    ~CProgressCancel() override
    {
        qApp->removeEventFilter(this);
        CImportProgress::SetShowAfter(m_nShowAfter);
        if (m_dAtShare >= 0)
            CImportProgress::SetReportWatch(std::move(m_oldWatch));
    }
    CProgressCancel(const CProgressCancel&) = delete;
    CProgressCancel& operator=(const CProgressCancel&) = delete;
    // Empty while no progress window has shown.
    QString GetLabel() const { return m_label; }
    // Reports seen, the last share told, and whether Cancel was pressed (made with a share).
    int GetReports() const { return m_nReports; }
    double GetLastShare() const { return m_dLast; }
    bool IsPressed() const { return m_bPressed; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && m_label.isEmpty())
            if (auto* p = qobject_cast<QProgressDialog*>(o)) {
                m_label = p->labelText();
                m_pDlg = p;
                if (auto* button = p->findChild<QPushButton*>(); button && m_dAtShare < 0)
                    button->click();
            }
        return false;
    }

    void OnReport(double share)
    {
        ++m_nReports;
        m_dLast = share;
        if (m_bPressed || share < m_dAtShare || !m_pDlg)
            return;
        if (auto* button = m_pDlg->findChild<QPushButton*>()) {
            m_bPressed = true;
            QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        }
    }

private:
    int m_nShowAfter = CImportProgress::SetShowAfter(0);
    QString m_label;
    double m_dAtShare = -1;
    std::function<void(double)> m_oldWatch;
    QPointer<QProgressDialog> m_pDlg;
    int m_nReports = 0;
    double m_dLast = -1;
    bool m_bPressed = false;
};
