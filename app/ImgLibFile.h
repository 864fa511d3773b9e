#pragma once

// The image-library file: a header, a directory of fixed-size entries and the shape records of
// every image, all little-endian and read and written by explicit offsets.
//
//   header  218 bytes at 0: magic "TOLVEX_GRAPHLIB", name (41 bytes of text), English-name flag,
//           system flag, 256, image count at 74, English name (49 bytes of text), zeros
//   entry   1018 bytes at 218 + i * 1018: name (41 bytes, blank padded, NUL), width and height
//           (float32 mm), data offset (uint32), record count (uint32), 960-byte thumbnail
//   data    from 218 + count * 1018 to the end: one block of records per image, in entry order;
//           a record is kind (1 point, 2 polyline, 3 bezier), n, then n float32 (x, y) pairs
//
// Texts are UTF-8, cut at a character boundary so they fit their field; readers take UTF-8 and
// fall back to Latin-1 where the bytes are not valid UTF-8, and drop trailing blanks.
//
// Every change is written to a temporary file that then replaces the library, so a failed
// append or remove leaves the library as it was. Readers bound every count and offset by the
// file size. No operation keeps the file open between calls.

#include "platform/gometa/Pt2d.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class CEntity;
class CFennix;
class CSectObject;

namespace ImgLib {
constexpr int HEAD_SIZE = 218;
constexpr int ITEM_SIZE = 1018;
constexpr int COUNT_POS = 74;
constexpr int NAME_FIELD = 42;       // 41 bytes of text and a NUL
constexpr int ENGNAME_FIELD = 50;    // 49 bytes of text and a NUL
constexpr int THUMB_SIZE = 80;
constexpr int THUMB_ROW_BYTES = 12;
constexpr int THUMB_BYTES = 960;
constexpr int MAX_IMAGES = 500;
constexpr int MAX_RECORD_POINTS = 65535;
constexpr int64_t MAX_FILE_SIZE = 0x7fffffff;   // positions are signed 32-bit

// Record kinds.
enum ShapeKind { SHAPE_POINT = 1, SHAPE_POLYLINE = 2, SHAPE_BEZIER = 3 };

// Results of the changing operations.
enum FileResult {
    LIB_OK = 0,
    LIB_OPEN_ERROR = 1,    // the file cannot be opened or is not a library
    LIB_FULL = 2,          // 500 images already
    LIB_BAD_INDEX = 3,     // no such image
    LIB_TOO_LARGE = 4,     // the result would pass 2 GiB
    LIB_WRITE_ERROR = 5,   // reading or writing failed; the library is unchanged
    LIB_DAMAGED = 6,       // the directory does not fit the file
};
} // namespace ImgLib

// A decoded directory entry.
struct ImgLibEntry
{
    QString strName;       // trailing blanks removed
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    quint32 nOffset = 0;
    quint32 nRecords = 0;
    QByteArray thumb;      // 960 bytes as stored
};

// One decoded shape record.
struct ImgLibShape
{
    int nKind = 0;
    std::vector<Pt2d> pts;
};

class CImgLibFile
{
public:
    // Mode 0: the 218-byte header into buf. Mode 1: entry index into buf (1018 bytes) when
    // 0 <= index < count. 1 on success; 0 for a bad argument, an unreadable file or a short read.
    static int ReadLibFile(const QString& path, char* buf, int mode, int index);
    // Mode 2 only: length bytes at offset; 0 when they are not all in the file.
    static int ReadLibData(const QString& path, char* buf, int mode, qint64 offset, int length);
    // 1 and the names when the file is a library; 0 and an empty name otherwise (the English
    // name is then left as it was).
    static int ReadLibName(const QString& path, QString& name, QString& engName);
    static int IsSystemLib(const QString& path);
    // The image count of the header, -1 when the header cannot be read.
    static int ReadImageCount(const QString& path);
    static bool ReadEntry(const QString& path, int index, ImgLibEntry& entry);
    static ImgLibEntry DecodeEntry(const char* buf);

    // Creates a new library file; fails when the file exists already.
    static int CreateLib(const QString& path, const QString& name, const QString& engName, int sysFlag);
    // Appends an image: entry with name, size, thumbnail (960 bytes) and the encoded records.
    // newCount receives the new image count on success.
    static int AppendImage(const QString& path, const QString& name, float width, float height,
                           const QByteArray& thumb, const QByteArray& records, quint32 recordCount,
                           int* newCount = nullptr);
    // Removes image k; newCount receives the new image count on success.
    static int RemoveImage(const QString& path, int k, int* newCount = nullptr);

    // The records of an entity tree: its own sections for kinds 1 to 6, then its children.
    static void WriteShapes(const CEntity* ent, quint32& counter, QByteArray& out);
    // The records of a list of sections from first along GetNext. A section longer than a record
    // can hold is written as several records sharing their joint point.
    static void WriteSections(const CSectObject* first, quint32& counter, QByteArray& out);
    // The records of the picked entities, in pick order.
    static QByteArray EncodePicked(CFennix* dm, quint32& counter);

    // The thumbnail of the picked entities: 80 x 80, white background, drawn without
    // antialiasing. A null image without a data manager.
    static QImage RenderThumbnail(CFennix* dm, int width = ImgLib::THUMB_SIZE, int height = ImgLib::THUMB_SIZE);
    // 960 stored bytes: bottom row first, 12 bytes a row, a set bit for a white pixel.
    static QByteArray EncodeThumbnail(const QImage& img);
    // The stored bytes back as a one-bit image, top row first.
    static QImage DecodeThumbnail(const QByteArray& bytes);

    // Decodes count records from a data block; false when the block is truncated, a count does
    // not fit or a coordinate is not finite. Unknown kinds are skipped by their points.
    static bool DecodeRecords(const char* data, qint64 size, quint32 count, std::vector<ImgLibShape>& out);

    // UTF-8 of text cut at a character boundary within maxBytes.
    static QByteArray EncodeText(const QString& text, int maxBytes);
    // The text up to the first NUL within size bytes: UTF-8, else Latin-1; trailing blanks removed.
    static QString DecodeText(const char* buf, int size);
};
