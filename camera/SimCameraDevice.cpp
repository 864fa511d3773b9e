#include "camera/SimCameraDevice.h"

#include "platform/fennix/camera/Camera.h"
#include "platform/ui/MessageBox.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_mutex;
CSimCameraDevice::FrameSource g_source;
std::atomic<bool> g_usbLibrary{false};
std::atomic<int> g_count{1};
std::atomic<int> g_period{20};
constexpr int PLATE_STEP = 32;
} // namespace

void CSimCameraDevice::SetFrameSource(FrameSource source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

void CSimCameraDevice::SetUsbLibrary(bool present)
{
    g_usbLibrary = present;
}

bool CSimCameraDevice::HasUsbLibrary()
{
    return g_usbLibrary;
}

void CSimCameraDevice::SetDeviceCount(int count)
{
    g_count = count;
}

int CSimCameraDevice::GetDeviceCount()
{
    return g_count;
}

void CSimCameraDevice::SetPushPeriod(int ms)
{
    g_period = ms > 0 ? ms : 1;
}

int CSimCameraDevice::GetPushPeriod()
{
    return g_period;
}

void CSimCameraDevice::Reset()
{
    SetFrameSource({});
    g_usbLibrary = false;
    g_count = 1;
    g_period = 20;
}

bool CSimCameraDevice::Fill(unsigned char* bits, int width, int height, int bitsPerPixel, int stride)
{
    if (!bits || width <= 0 || height <= 0)
        return false;
    FrameSource source;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_source;
    }
    if (source)
        return source(bits, width, height, bitsPerPixel, stride);
    DrawPlate(bits, width, height, bitsPerPixel, stride);
    return true;
}

void CSimCameraDevice::DrawPlate(unsigned char* bits, int width, int height, int bitsPerPixel,
                                 int stride)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Lines thick enough to survive the view's shrinking of a large frame.
    const int step = std::max(PLATE_STEP, width / 16);
    p.setPen(QPen(Qt::black, std::max(2, width / 320)));
    for (int x = step; x < width; x += step)
        p.drawLine(x, 0, x, height - 1);
    for (int y = step; y < height; y += step)
        p.drawLine(0, y, width - 1, y);
    QFont font = p.font();
    font.setPixelSize(std::max(12, height / 12));
    p.setFont(font);
    p.setPen(Qt::darkGray);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("SIMULATED"));
    p.end();
    const QImage out = img.convertToFormat(bitsPerPixel == 8 ? QImage::Format_Grayscale8
                                                             : QImage::Format_BGR888);
    const size_t n = size_t(width) * size_t(bitsPerPixel / 8);
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + size_t(y) * size_t(stride), out.constScanLine(y), n);
}

bool CSimCameraDevice::FindSingleDevice(const char* model)
{
    if (!HasUsbLibrary())
        return false;
    const int count = GetDeviceCount();
    if (count > 1)
        AfxMessageBox(QStringLiteral("There are more than 1 %1 founded!").arg(QLatin1String(model)));
    return count == 1;
}

int CSimCameraDevice::GrabInto(CCamera& cam, bool& busy)
{
    if (!cam.IsOpen() || busy)
        return 0;
    busy = true;
    int ok;
    {
        CCameraLock lock(&cam);
        ok = Fill(cam.GetBits(), cam.GetWidth(), cam.GetHeight(), cam.GetBitCount(),
                  cam.BytesPerRow())
                 ? 1
                 : 0;
    }
    if (ok)
        cam.MirrorBit(cam.GetMirrorX(), cam.GetMirrorY());
    busy = false;
    return ok;
}
