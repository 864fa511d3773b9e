#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <functional>

class QImageReader;
class QPainter;

// A device-independent bitmap held in a QImage. Only two layouts are kept, so callers can walk the
// bits as they would a DIB: 8 bits per pixel, one byte per pixel that is its grey level
// (0 black .. 255 white), and 32 bits per pixel (B, G, R, unused in memory). Rows run top-down:
// pixel (x, y) starts at GetBits() + y * GetBytesPerLine() + x * GetBitCount() / 8, and every row
// is padded to a multiple of 4 bytes.
//
// Whatever comes in (files, QImages) is brought into one of the two layouts: grey pictures stored
// with 8 bits or fewer become 8-bit grey, everything else 32-bit, and transparency is flattened
// onto white, the colour of unmarked material.
//
// Every operation returns 0 on failure; copies share the pixels until one of them is written.
class CDIB
{
public:
    // Largest width and largest height accepted.
    static constexpr int kMaxSide = 30000;
    // Largest number of pixels accepted (8192 x 8192): 256 MB as 32 bits.
    static constexpr qint64 kMaxPixels = qint64(1) << 26;
    // Qt's image allocation limit in MB while a picture is decoded: the widest format a decoder
    // gives (8 bytes a pixel) at kMaxPixels, whatever the process or its environment had set.
    static constexpr int kDecodeLimitMB = int(kMaxPixels * 8 >> 20);

    enum ReadResult
    {
        READ_OK = 0,
        READ_FAILED = 1,     // no picture, or damaged
        READ_TOOLARGE = 2,   // more than kMaxSide a side or kMaxPixels
    };

    CDIB() = default;
    explicit CDIB(const QImage& image);

    const QImage& GetImage() const;

    // Reads any picture Qt can read (ReadPicture). On failure the bitmap is left empty, and
    // result, when given, tells why.
    int LoadImageFile(const QString& path, int* result = nullptr);
    // Decodes what reader holds into image; a ReadResult. The size the picture declares is
    // checked against kMaxSide and kMaxPixels before anything is decoded; a picture that does
    // not declare it is decoded under kDecodeLimitMB and checked after.
    static int ReadPicture(QImageReader& reader, QImage& image);
    // bitCount 8 (grey, all black) or 32 (all black). bits, when given, are copied in: height rows
    // of GetBytesPerLine() bytes each, top row first.
    int Create(int width, int height, int bitCount, const uchar* bits = nullptr);
    // Takes a picture drawn elsewhere (a preview rendered into a QImage).
    int Create(const QImage& image);
    // Writes a BMP file (8-bit ones with a grey palette); the previous file survives a failure.
    int SaveBMP(const QString& path) const;
    void Destroy();
    void FreeDIB();

    bool IsValid() const;
    int GetWidth() const;
    int GetHeight() const;
    // 8 or 32; 0 when empty.
    int GetBitCount() const;
    int GetBytesPerLine() const;
    // Null when empty. The writable form unshares the pixels first.
    uchar* GetBits();
    const uchar* GetBits() const;

    // Opaque colour of a pixel; 0 (fully transparent) outside the bitmap.
    QRgb GetPixel(int x, int y) const;
    // On an 8-bit bitmap the colour's grey level is stored.
    int SetPixel(int x, int y, QRgb colour);
    // 0 .. 255 (ITU-R 601 luma); -1 outside the bitmap.
    int GetPixelGrayLever(int x, int y) const;

    // X flips left and right, Y top and bottom.
    int MirrorX();
    int MirrorY();
    // Applies transform to the colour of every pixel; an 8-bit bitmap stays grey (the result's
    // grey level is kept).
    int ColorTransform(const std::function<QRgb(QRgb)>& transform);
    // Complements each colour channel.
    int Invert();
    // Turns the bitmap into 8-bit grey by ITU-R 601 luma.
    int ToGreyScale();
    // Brightness and contrast, each -1 .. 1 (0 changes nothing), on every colour channel:
    // v' = (v - 127.5) * tan((contrast + 1) * pi / 4) + 127.5 + brightness * 255, rounded and
    // limited to 0 .. 255. Contrast -1 makes every channel mid-grey; it is limited to 0.98 at
    // the top, where the factor would grow without end. Values outside the range are limited.
    int ToLighten(double brightness, double contrast);
    // Two levels by Jarvis, Judice and Ninke error diffusion: the bitmap becomes 8-bit grey
    // holding only 0 and 255, rows scanned left to right, the error spread over the twelve
    // neighbours ahead (weights 7 5 / 3 5 7 5 3 / 1 3 5 3 1, over 48).
    int JarvisDither();
    // Scales the bitmap to width x height pixels, smooth, keeping its layout.
    int Resample(int width, int height);

    // Stretches the whole bitmap into target, replacing what was there (no blending), with
    // smooth scaling.
    int DrawDIB(QPainter* painter, const QRect& target) const;

    // ITU-R 601 luma of a colour, rounded: 0 .. 255.
    static int GreyLevel(QRgb colour);

private:
    int Adopt(const QImage& image);

    QImage m_image;
};
