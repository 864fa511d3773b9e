#include "settings/TwainSource.h"

#include "settings/DlgScanDevice.h"
#include "settings/SaneScanSource.h"

#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

CTwainSource::SourceFactory& Factory()
{
    static CTwainSource::SourceFactory f;
    return f;
}

constexpr int READ_CHUNK = 64 * 1024;
// A page larger than this is no scan anyone can use; reading stops with an error.
constexpr qint64 MAX_PAGE_BYTES = qint64(1) << 31;

enum Accept { ACCEPT_TAKE = 0, ACCEPT_SKIP = 1, ACCEPT_STOP = 2 };

} // namespace

void CTwainSource::SetSourceFactory(SourceFactory factory)
{
    Factory() = std::move(factory);
}

CTwainSource::CTwainSource(QWidget* window)
{
    if (window)
        Open(window);
}

CTwainSource::~CTwainSource()
{
    if (m_pSource)
        m_pSource->CloseDevice();
}

bool CTwainSource::Open(QWidget* window)
{
    if (m_bReady)
        return true;
    m_pWindow = window;
    if (!m_pSource)
        m_pSource = Factory() ? Factory()() : std::make_unique<CSaneScanSource>();
    m_bReady = m_pSource && m_pSource->Init();
    return m_bReady;
}

int CTwainSource::AcceptImage(const ScanParams& params)
{
    Q_UNUSED(params);
    return ACCEPT_TAKE;
}

void CTwainSource::Report(const QString& text)
{
    MessageBox(m_pWindow, text, QString(), MB_OK);
}

int CTwainSource::Acquire()
{
    if (!m_bReady || !m_pSource)
        return 0;
    const QList<ScanDevice> devices = m_pSource->Devices();
    if (devices.isEmpty()) {
        Report(gf_Str("NOSCANNER", QStringLiteral("No scanner was found.")));
        return 0;
    }
    CDlgScanDevice choose(devices, m_strLastDevice, m_pWindow);
    if (choose.DoModal() != IDOK)
        return 0;
    m_strLastDevice = choose.m_strDevice;
    if (!m_pSource->OpenDevice(m_strLastDevice)) {
        Report(gf_Str("SCANOPENFAIL", QStringLiteral("Unable to open the scanner %1: %2"))
                   .arg(m_strLastDevice, m_pSource->LastError()));
        return 0;
    }
    const bool feeder = m_pSource->IsFeeder();
    int added = 0;
    for (int page = 1;; ++page) {
        const int started = m_pSource->Start();
        if (started == SCAN_NO_DOCS || started == SCAN_CANCELLED)
            break;
        if (started != SCAN_OK) {
            Report(gf_Str("SCANSTARTFAIL", QStringLiteral("The scan could not start: %1")).arg(m_pSource->LastError()));
            break;
        }
        ScanParams params;
        if (!m_pSource->GetParameters(params)) {
            // Without the page's description nothing can be read: the scan ends here.
            m_pSource->Cancel();
            Report(gf_Str("SCANPARAMFAIL", QStringLiteral("The scanner did not describe the page: %1"))
                       .arg(m_pSource->LastError()));
            break;
        }
        const int accept = AcceptImage(params);
        if (accept == ACCEPT_STOP) {
            m_pSource->Cancel();
            break;
        }
        QByteArray data;
        const int read = ReadPage(page, params, data);
        if (read == SCAN_CANCELLED)
            break;
        if (read != SCAN_EOF) {
            m_pSource->Cancel();
            Report(gf_Str("SCANREADFAIL", QStringLiteral("Reading from the scanner failed: %1")).arg(m_pSource->LastError()));
            break;
        }
        if (accept == ACCEPT_TAKE && OnImage(ScanPageToImage(params, data, m_pSource->Resolution())))
            ++added;
        if (!feeder)
            break;
    }
    m_pSource->Cancel();
    m_pSource->CloseDevice();
    return added;
}

int CTwainSource::ReadPage(int pageNo, const ScanParams& params, QByteArray& data)
{
    const qint64 expected = params.lines > 0 ? qint64(params.lines) * params.bytesPerLine : 0;
    std::atomic<qint64> got{0};
    int result = SCAN_ERROR;
    CScanSource* src = m_pSource.get();
    QThread* worker = QThread::create([&] {
        QByteArray buf(READ_CHUNK, '\0');
        for (;;) {
            int len = 0;
            const int r = src->Read(reinterpret_cast<unsigned char*>(buf.data()), READ_CHUNK, &len);
            if (len > 0)
                data.append(buf.constData(), len);
            got = data.size();
            if (r != SCAN_OK) {
                result = r;
                return;
            }
            if (data.size() > MAX_PAGE_BYTES) {
                result = SCAN_ERROR;
                return;
            }
        }
    });
    QProgressDialog progress(gf_Str("SCANPAGE", QStringLiteral("Scanning page %1...")).arg(pageNo),
                             gf_Str("IDCANCEL", QStringLiteral("&Cancel")), 0, 1000, m_pWindow);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [src] { src->Cancel(); });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer* tick = new QTimer(&progress);
    QObject::connect(tick, &QTimer::timeout, &progress, [&] {
        if (expected > 0)
            progress.setValue(int(std::min<qint64>(999, got * 1000 / expected)));
    });
    tick->start(100);
    worker->start();
    if (!worker->isFinished())
        loop.exec();
    worker->wait();
    delete worker;
    return result;
}

bool CTwainSource::OnImage(const QImage& image)
{
    CFennix* dm = gf_GetFennix();
    if (image.isNull() || !gf_GetCmdMgr() || !dm)
        return false;
    auto bmp = std::make_unique<CEntBitmap>();
    if (!bmp->Create(image, Pt2d(0, 0)))
        return false;
    const CTolvexCfg* cfg = gf_GetCfg();
    bmp->SetPen(cfg ? cfg->m_nDefaultPen : 0);
    dm->ResetPickParam();
    dm->BeginUndo(gf_Str("SCANIMAGE", QStringLiteral("Scan Image")));
    dm->BeginPick();
    CEntBitmap* added = bmp.get();
    added->Pick(0);
    bool ok = added->UD_AddToChildTail(dm) != 0;
    if (ok) {
        bmp.release();
        dm->PickEntity(added, 1);
        added->UpdateBox(UPDATEBOX_SELF);
        added->UpdateBox(UPDATEBOX_UP);
        dm->UpdataBoundBox(0);
    }
    dm->EndPick();
    dm->EndUndo();
    if (ok)
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->InvalidateRect(added->GetArrayBox());
    return ok;
}
