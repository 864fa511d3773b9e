#pragma once

// Picture bombs: small files whose headers declare a huge picture, every pixel black. The pixel
// data is really there, deflated, so a reader that trusts the header decodes all of it.

#include <QByteArray>
#include <QImageReader>

// An 8-bit grey PNG of width x height pixels.
QByteArray ZeroPng(int width, int height);
// An 8-bit grey TIFF of width x height pixels, one deflated strip.
QByteArray ZeroTiff(int width, int height);

// Lifts Qt's image allocation limit while it lives, so that only the reader's own checks stand
// between a bomb and the memory; the limit comes back however the test leaves.
class NoAllocationLimit
{
public:
    NoAllocationLimit() : m_before(QImageReader::allocationLimit()) { QImageReader::setAllocationLimit(0); }
    ~NoAllocationLimit() { QImageReader::setAllocationLimit(m_before); }
    NoAllocationLimit(const NoAllocationLimit&) = delete;
    NoAllocationLimit& operator=(const NoAllocationLimit&) = delete;

private:
    int m_before;
};
