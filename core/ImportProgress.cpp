#include "core/ImportProgress.h"

#include "platform/fennix/config/Language.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace {

int s_nShowAfterMs = CImportProgress::SHOW_AFTER_MS;
std::function<void(double)> s_watch;

} // namespace

int CImportProgress::SetShowAfter(int ms)
{
    return std::exchange(s_nShowAfterMs, ms);
}

std::function<void(double)> CImportProgress::SetReportWatch(std::function<void(double)> watch)
{
    return std::exchange(s_watch, std::move(watch));
}

CImportProgress::CImportProgress(const QString& fileName)
    : CImportProgress(gf_Str("VECTORFILE", "VectorFile"), gf_Str("VECIMPORTING", "Importing %1 ...").arg(fileName))
{
}

CImportProgress::CImportProgress(const QString& title, const QString& label) : m_strTitle(title), m_strLabel(label)
{
    m_clock.start();
}

CImportProgress CImportProgress::Hatching()
{
    return CImportProgress(gf_Str("HATCH", "Hatch"), gf_Str("HATCHING", "Hatching ..."));
}

CImportProgress::~CImportProgress() = default;

std::function<bool(double)> CImportProgress::Function()
{
    return [this](double share) { return Report(share); };
}

bool CImportProgress::Report(double share)
{
    if (m_bCancelled)
        return false;
    if (!m_pDlg) {
        if (m_clock.elapsed() < s_nShowAfterMs)
            return true;
        m_pDlg = std::make_unique<QProgressDialog>(m_strLabel, gf_Str("IDCANCEL", "&Cancel"), 0, 1000,
                                                   QApplication::activeWindow());
        m_pDlg->setWindowTitle(m_strTitle);
        m_pDlg->setWindowModality(Qt::ApplicationModal);
        m_pDlg->setAutoReset(false);
        m_pDlg->setAutoClose(false);
        m_pDlg->setMinimumDuration(0);
        QObject::connect(m_pDlg.get(), &QProgressDialog::canceled, [this] { m_bCancelled = true; });
        m_pDlg->show();
    }
    if (share < 0) {
        m_pDlg->setRange(0, 0);
    } else {
        m_pDlg->setRange(0, 1000);
        m_pDlg->setValue(int(std::min(share, 1.0) * 1000));
    }
    QCoreApplication::processEvents();
    m_bCancelled = m_bCancelled || m_pDlg->wasCanceled();
    if (s_watch)
        s_watch(share);
    return !m_bCancelled;
}
