#pragma once

// A source of scanned pages under the scanner source (CTwainSource): the device list, one
// open device, and per page start, parameters and reading. Read and Cancel may run on
// different threads: Cancel is made for the UI thread while a worker reads.
//
// Result codes follow the scanner access layer's: SCAN_OK, SCAN_NO_DOCS (no more pages),
// SCAN_EOF (the page is complete), SCAN_CANCELLED and SCAN_ERROR (any failure; LastError says
// what).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

enum ScanStatus { SCAN_OK = 0, SCAN_NO_DOCS, SCAN_EOF, SCAN_CANCELLED, SCAN_ERROR };

struct ScanDevice
{
    QString name;    // what OpenDevice takes
    QString vendor;
    QString model;
    QString type;
};

// What a page holds, as the scanner describes it.
struct ScanParams
{
    enum Format { GRAY = 0, RGB = 1, RED = 2, GREEN = 3, BLUE = 4 };
    int format = GRAY;
    bool lastFrame = true;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;    // -1: unknown until the page is read
    int depth = 8;     // bits per sample: 1, 8 or 16
};

class CScanSource
{
public:
    virtual ~CScanSource() = default;

    // Starts the access layer; false when it cannot be used.
    virtual bool Init() = 0;
    virtual QList<ScanDevice> Devices() = 0;
    virtual bool OpenDevice(const QString& name) = 0;
    virtual void CloseDevice() = 0;
    // True when the open device feeds pages (a scan goes on until SCAN_NO_DOCS); a flatbed
    // gives one page per scan.
    virtual bool IsFeeder() = 0;
    virtual int Start() = 0;
    virtual bool GetParameters(ScanParams& params) = 0;
    // Reads up to max bytes; *len gets the count. SCAN_OK, SCAN_EOF at the page's end,
    // SCAN_CANCELLED or SCAN_ERROR.
    virtual int Read(unsigned char* buf, int max, int* len) = 0;
    virtual void Cancel() = 0;
    // Dots per inch of the current page, 0 when unknown.
    virtual double Resolution() = 0;
    virtual QString LastError() const = 0;
};

// A page's bytes as an image carrying the scan resolution: gray (1, 8 or 16 bits, 1 bit is
// black when set) or single-pass colour (8 or 16 bits per sample; 1 bit per sample packed).
// Null when the data cannot be a picture (other formats, no lines, sizes that do not match).
QImage ScanPageToImage(const ScanParams& params, const QByteArray& data, double dpi);
