#include "plugins/halotype/RingScan.h"

#include "platform/fennix/camera/Camera.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/records/TextHelpers.h"
#include "platform/fennix/config/ValueCheck.h"
#include "platform/imbrel/DIB.h"
#include "platform/ui/UiDefs.h"
#include "platform/zel1/ZelDev.h"
#include "plugins/halotype/RingBoard.h"
#include "plugins/halotype/RingMark.h"
#include "plugins/halotype/RingUi.h"

#include <cmath>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr double RING_PI = 3.14159265359;   // the circumference the strip has always used
constexpr int MAX_DELAY_MS = 10000;
// Ring sections are looked up one by one: the count is bounded, so that a damaged file cannot
// keep the dialog busy for hours.
constexpr int MAX_RING_SECTIONS = 1000;

void ReadInt(const CQIniFile& ini, const QString& section, const char* key, int& value)
{
    const QString text = ini.GetValue(section, QString::fromLatin1(key)).trimmed();
    if (!text.isEmpty())
        value = gf_RingAtoi(text);
}

// A [PARAM] value that must lie within range; one outside it is refused and keeps value.
void ReadBounded(const CQIniFile& ini, const char* key, const ValueRange& range, int& value,
                 QStringList& refused)
{
    const QString param = QStringLiteral("PARAM");
    int v = value;
    ReadInt(ini, param, key, v);
    if (range.Holds(v))
        value = v;
    else
        refused << gf_RefusedValueText(ini.GetPath(), QString::fromLatin1(key),
                                       ini.GetValue(param, QString::fromLatin1(key)).trimmed(), range);
}

// The grey level of a frame pixel: 8-bit frames as they are, 24-bit ones by their luma.
int FramePixel(const unsigned char* bits, int stride, int bitCount, int row, int x)
{
    if (bitCount == 8)
        return bits[row * stride + x];
    const unsigned char* p = bits + row * stride + x * 3;
    return (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
}

} // namespace

void RingScanSettings::Read(const QString& path, double diameter)
{
    CQIniFile ini;
    ini.SetPath(path);
    if (!ini.ReadFile())
        return;
    const QString param = QStringLiteral("PARAM");
    ReadBounded(ini, "RINGCOUNT", ValueRange{0, MAX_RING_SECTIONS}, nRingCount, refused);
    // No camera picture is wider than a picture can be.
    ReadBounded(ini, "SCANOFFSET", ValueRange{-CDIB::kMaxSide, CDIB::kMaxSide}, nScanOffset, refused);
    ReadInt(ini, param, "SAVEBMP", bSaveBmp);
    ReadInt(ini, param, "MIRRORX", bMirrorX);
    ReadInt(ini, param, "MIRRORY", bMirrorY);
    ReadInt(ini, param, "INVERTX", bInvertX);
    double best = 1e101;
    for (int n = 1; n <= nRingCount; ++n) {
        const QString section = QStringLiteral("RING%1").arg(n);
        const QString text = ini.GetValue(section, QStringLiteral("DIAMETER")).trimmed();
        if (text.isEmpty())
            continue;
        const double d = ATOF(text);
        if (!(d > 0.01))
            continue;
        const double dist = std::fabs(d - diameter);
        if (dist < best) {
            best = dist;
            ReadInt(ini, section, "COUNT", nCount);
            ReadInt(ini, section, "COUNTWIDTH", nCountWidth);
            ReadInt(ini, section, "DELAYMS", nDelayMs);
        }
    }
    if (nDelayMs > MAX_DELAY_MS)
        nDelayMs = MAX_DELAY_MS;
}

RingScanBand::RingScanBand(const RingScanSettings& s, int cameraWidth)
{
    w = s.nCountWidth < cameraWidth / 2 ? s.nCountWidth : cameraWidth / 2;
    h = w / 2;
    m = cameraWidth / 2;
}

QString RingScanSettings::Check(int cameraWidth) const
{
    if (!refused.isEmpty())
        return refused.join(QLatin1Char('\n'));
    const QString file = QStringLiteral("Scanimage.ini: ");
    if (nCount < 1 || nCountWidth < 1)
        return file + QStringLiteral("COUNT and COUNTWIDTH must be at least 1.");
    if (static_cast<long long>(nCount) * nCountWidth > CDIB::kMaxSide)
        return file + QStringLiteral("COUNT x COUNTWIDTH must not exceed %1.").arg(CDIB::kMaxSide);
    const RingScanBand b(*this, cameraWidth);
    if (b.w < 1)
        return file + QStringLiteral("the camera picture is too narrow for a band.");
    // The plain band runs m - h .. m - h + w - 1, the mirrored one m + h - w + 1 .. m + h; a
    // saved band is always the plain one, also when the strip takes the mirrored.
    auto outside = [&](bool mirrored) {
        const int lo = (mirrored ? b.m + b.h - b.w + 1 : b.m - b.h) + nScanOffset;
        const int hi = (mirrored ? b.m + b.h : b.m - b.h + b.w - 1) + nScanOffset;
        return lo < 0 || hi >= cameraWidth;
    };
    if (outside(bMirrorX != 0) || (bSaveBmp && outside(false)))
        return file + QStringLiteral("SCANOFFSET moves the band out of the camera picture.");
    return QString();
}

void gf_RingScanCopyFrame(const RingScanSettings& s, CCamera& cam, int i, CDIB& strip)
{
    const unsigned char* bits = cam.GetBits();
    uchar* out = strip.GetBits();
    if (!bits || !out)
        return;
    const RingScanBand b(s, cam.GetWidth());
    const int height = std::min(cam.GetHeight(), strip.GetHeight());
    const int stride = cam.BytesPerRow();
    const int outStride = strip.GetBytesPerLine();
    const int stripWidth = strip.GetWidth();
    for (int y = 0; y < height; ++y) {
        const int sy = s.bMirrorY ? y : cam.GetHeight() - 1 - y;
        for (int x = 0; x < b.w; ++x) {
            int col = 0;
            if (i == 0) {
                if (x < b.h)
                    continue;
                col = x - b.h;
            } else if (i == s.nCount) {
                if (x >= b.h)
                    continue;
                col = (s.nCount - 1) * b.w + b.h + x;
            } else {
                col = (i - 1) * b.w + b.h + x;
            }
            if (col < 0 || col >= stripWidth)
                continue;
            const int sx = (s.bMirrorX ? b.m + b.h - x : b.m - b.h + x) + s.nScanOffset;
            out[y * outStride + col] = static_cast<uchar>(FramePixel(bits, stride, cam.GetBitCount(), sy, sx));
        }
    }
}

bool CRingScan::EnableFromIni()
{
    CQIniFile ini;
    ini.SetPath(gf_GetWorkPath() + QStringLiteral("Scanimage.ini"));
    int enable = 0;
    if (ini.ReadFile())
        ReadInt(ini, QStringLiteral("PARAM"), "ENABLE", enable);
    CDrawDC* dc = gf_GetDrawDC();
    if (dc && dc->m_bShowCamera && enable) {
        dc->m_bRingScan = 1;
        return true;
    }
    return false;
}

RingScanSettings CRingScan::ReadSettings() const
{
    RingScanSettings s;
    const int a = m_ring.m_axes.m_nRotaryAxis;
    const double diameter = m_ring.m_pDev && m_ring.m_axes.IsValidAxis(a) ? m_ring.m_pDev->m_cfg.axis[a].dDiameter : 0.0;
    s.Read(gf_GetWorkPath() + QStringLiteral("Scanimage.ini"), diameter);
    return s;
}

int CRingScan::OnScanImage()
{
    CZelDev* dev = m_ring.m_pDev;
    CRingAxes& axes = m_ring.m_axes;
    CRingUi* ui = m_ring.m_pUi;
    CDrawDC* dc = gf_GetDrawDC();
    const int a = axes.m_nRotaryAxis;
    if (!dev || !ui || !dc || !dc->m_bRingScan || m_ring.m_bBusy || !axes.RequireRotaryAxis())
        return 0;
    CCamera* cam = dc->m_pCamera;
    if (!cam || (cam->GetBitCount() != 8 && cam->GetBitCount() != 24))
        return 0;
    if (axes.HomingPrompt(a, 0) != CRingAxes::HOME_NOT_NEEDED) {
        axes.ShowAxisPositions();
        return 0;
    }
    const RingScanSettings s = ReadSettings();
    if (const QString why = s.Check(cam->GetWidth()); !why.isEmpty()) {
        ui->Box(why, QString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    auto strip = std::make_unique<CDIB>();
    if (!strip->Create(s.nCountWidth * s.nCount, cam->GetHeight(), 8)) {
        ui->Box(QStringLiteral("Scanimage.ini: the strip cannot be made."), QString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::memset(strip->GetBits(), 255, static_cast<size_t>(strip->GetBytesPerLine()) * strip->GetHeight());

    // No run, light or jog may start while the ring turns under the camera.
    m_ring.m_bBusy = 1;
    dev->m_nStopRequest = 0;
    const RingScanBand band(s, cam->GetWidth());
    const double circumference = dev->m_cfg.axis[a].dDiameter * RING_PI;
    const double step = circumference / s.nCount;
    int reverse = dev->m_cfg.axis[a].nDir;
    if (s.bInvertX)
        reverse = reverse ? 0 : 1;
    QString failure;
    bool aborted = false;
    for (int i = 0; i <= s.nCount && !aborted; ++i) {
        if (ui->PumpMessages()) {
            aborted = true;
            break;
        }
        const double target = reverse ? circumference / 2 - i * step : circumference / 2 + i * step;
        if (const int r = dev->AxisMoveTo(a, target, 0, 1)) {
            failure = GetRingErrorText(r);
            aborted = true;
            break;
        }
        if (s.nDelayMs > 0)
            ui->Sleep(s.nDelayMs);
        axes.ShowAxisPositions();
        if (!cam->Grab()) {
            failure = gf_RingStr("SCAN_NOFRAME", "The camera gave no picture.");
            aborted = true;
            break;
        }
        CCameraLock lock(cam);
        if (s.bSaveBmp) {
            CDIB band1;
            if (band1.Create(band.w, cam->GetHeight(), 8)) {
                for (int y = 0; y < cam->GetHeight(); ++y) {
                    const int sy = s.bMirrorY ? y : cam->GetHeight() - 1 - y;
                    for (int x = 0; x < band.w; ++x)
                        band1.GetBits()[y * band1.GetBytesPerLine() + x] = static_cast<uchar>(
                            FramePixel(cam->GetBits(), cam->BytesPerRow(), cam->GetBitCount(), sy,
                                       band.m - band.h + x + s.nScanOffset));
                }
                band1.SaveBMP(gf_GetWorkPath() + QStringLiteral("TestBmp%1.bmp").arg(i));
            }
        }
        gf_RingScanCopyFrame(s, *cam, i, *strip);
    }
    dev->m_nStopRequest = 0;
    dev->AxisMoveTo(a, 0.0, 0, 1);
    axes.ShowAxisPositions();
    m_ring.m_bBusy = 0;
    if (aborted) {
        if (!failure.isEmpty())
            ui->Box(failure, QString(), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    dc->SetRingScanPicture(std::move(strip), circumference);
    if (QWidget* view = gf_GetActiveWnd())
        view->update();
    return 1;
}
