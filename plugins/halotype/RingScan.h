#pragma once

// The ring scan: the rotary axis turns the ring once in equal steps, the view's camera takes a
// frame at every step, and a narrow vertical band of each frame goes side by side into one
// 8-bit strip, the unrolled ring, which the drawing context then shows under the document with
// the circumference as its length.
//
// Settings come from "Scanimage.ini" in the work folder. Guarantees: settings that would read
// outside the frame or make an empty strip are refused with a message; the strip starts white;
// a key press, a failed move or a failed grab ends the scan with the rotary axis back at 0 and
// the drawing context's old picture kept.

#include <QString>
#include <QStringList>

class CCamera;
class CDIB;
class CRingMark;

struct RingScanSettings
{
    int nRingCount = 0;
    int nScanOffset = 0;    // pixels right of the frame's middle column
    int bSaveBmp = 0;
    int bMirrorX = 0;
    int bMirrorY = 0;       // 0: rows bottom-up
    int bInvertX = 0;
    int nCount = 180;       // frames per revolution
    int nCountWidth = 50;   // band width, pixels
    int nDelayMs = 0;       // settling after each move, at most 10000
    QStringList refused;    // values of the file refused by Read, each naming the file and key

    // Reads the file; the [RING<n>] section whose DIAMETER is nearest to diameter supplies
    // COUNT, COUNTWIDTH and DELAYMS (the first of equally near ones). RINGCOUNT above 1000 and
    // SCANOFFSET beyond the widest picture are refused (they keep their defaults).
    void Read(const QString& path, double diameter);
    // Empty when the settings fit a camera of that width and nothing was refused; else the
    // reason.
    QString Check(int cameraWidth) const;
};

// Band geometry on a camera of the given width: w columns, half h, middle column m.
struct RingScanBand
{
    int w = 0, h = 0, m = 0;
    RingScanBand(const RingScanSettings& s, int cameraWidth);
};

// Copies frame i (of 0..COUNT) of the camera's buffer into the strip (which is COUNT x
// COUNTWIDTH wide and as high as the frame). The caller holds the camera's frame lock.
void gf_RingScanCopyFrame(const RingScanSettings& s, CCamera& cam, int i, CDIB& strip);

class CRingScan
{
public:
    explicit CRingScan(CRingMark& ring) : m_ring(ring) {}

    // Button "Scan image": 1 when a new strip went to the drawing context.
    int OnScanImage();
    // [PARAM] ENABLE of "Scanimage.ini": with a drawing context that shows its camera, the
    // context's ring-scan flag is set. Returns whether the scan button is to be shown.
    static bool EnableFromIni();
    // Settings from the work folder's "Scanimage.ini" for the ring's diameter.
    RingScanSettings ReadSettings() const;

private:
    CRingMark& m_ring;
};
