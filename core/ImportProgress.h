#pragma once

// The progress window of a long vector import (the import command, the vector file page) or of
// other long work on the document (a hatch): it appears once the work has run SHOW_AFTER_MS,
// shows the share done (or that it is busy, where the work cannot tell) and a Cancel button. It
// is application-modal, so while the work lets window messages through nothing else can act on
// the document. Short work shows nothing.

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;

class CImportProgress
{
public:
    static constexpr int SHOW_AFTER_MS = 400;
    // How long an import runs before its window shows (SHOW_AFTER_MS unless set); tests set 0,
    // so that the window shows at the first report however fast the machine reads. Gives the
    // value it replaces.
    static int SetShowAfter(int ms);
    // Tests watch every report of a shown window with the share told, once it has handled the
    // events so far (a press of Cancel then posted is seen at the next report, as one made while
    // the work runs). Gives the watch it replaces.
    static std::function<void(double)> SetReportWatch(std::function<void(double)> watch);

    explicit CImportProgress(const QString& fileName);
    // The same window for other long work, with its own title and text.
    CImportProgress(const QString& title, const QString& label);
    // The window of a hatch being made.
    static CImportProgress Hatching();
    ~CImportProgress();
    CImportProgress(const CImportProgress&) = delete;
    CImportProgress& operator=(const CImportProgress&) = delete;

    // For VecReadOptions::m_progress: false once the operator has pressed Cancel.
    std::function<bool(double)> Function();

private:
    bool Report(double share);

    QString m_strTitle, m_strLabel;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_pDlg;
    bool m_bCancelled = false;
};
