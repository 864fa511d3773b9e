#pragma once

// The scanner source the main frame keeps: Open starts the scanner access layer, Acquire lets
// the operator choose a scanner (the last one preselected) and brings its pages into the
// document, each as one bitmap entity at (0, 0) at its physical size and one "Scan Image"
// undo step. A flatbed gives one page, a feeder pages until it runs out.
//
// Pages are read on a worker thread behind a progress dialog whose Cancel stops the scanner;
// they reach OnImage on the UI thread. A failed open, start or read is reported and ends the
// scan; pages already added stay. A page that cannot become a bitmap is dropped and the next
// one comes in.

#include "settings/ScanSource.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

class CTwainSource
{
public:
    // Makes the scan source Open starts; the SANE one unless a test sets another.
    using SourceFactory = std::function<std::unique_ptr<CScanSource>()>;
    static void SetSourceFactory(SourceFactory factory);

    // With a window the source is opened at once.
    explicit CTwainSource(QWidget* window = nullptr);
    virtual ~CTwainSource();

    // True when the scanner access layer is ready (at once when it already was).
    virtual bool Open(QWidget* window);
    bool IsReady() const { return m_bReady; }
    // The operator chooses a scanner and its pages come in. The number of pages added; 0 when
    // not ready, cancelled or failed before the first page.
    virtual int Acquire();

    CScanSource* GetScanSource() const { return m_pSource.get(); }
    QString GetLastDevice() const { return m_strLastDevice; }

protected:
    // 0 takes the page, 1 skips it, 2 ends the scan.
    virtual int AcceptImage(const ScanParams& params);
    // Puts a page into the document; false when it cannot become a bitmap.
    virtual bool OnImage(const QImage& image);

private:
    // Reads one page on a worker thread behind the progress dialog. SCAN_EOF when complete.
    int ReadPage(int pageNo, const ScanParams& params, QByteArray& data);
    void Report(const QString& text);

    bool m_bReady = false;
    QWidget* m_pWindow = nullptr;
    std::unique_ptr<CScanSource> m_pSource;
    QString m_strLastDevice;
};
