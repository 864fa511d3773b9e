#include "app/ImgLibFile.h"

#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/gometa/Box2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace ImgLib;

namespace {

const char MAGIC[] = "TOLVEX_GRAPHLIB";
constexpr int ENG_FLAG_POS = 62;
constexpr int SYS_FLAG_POS = 66;
constexpr int FIXED_256_POS = 70;
constexpr int ENGNAME_POS = 78;
constexpr int ITEM_WIDTH = 42;
constexpr int ITEM_HEIGHT = 46;
constexpr int ITEM_OFFSET = 50;
constexpr int ITEM_RECORDS = 54;
constexpr int ITEM_THUMB = 58;
constexpr int NAME_TEXT = NAME_FIELD - 1;

quint32 Get32(const char* p) { return qFromLittleEndian<quint32>(p); }
void Put32(char* p, quint32 v) { qToLittleEndian<quint32>(v, p); }
float GetFloat(const char* p)
{
    const quint32 bits = Get32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
void PutFloat(char* p, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    Put32(p, bits);
}
void AppendU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian<quint16>(v, b);
    out.append(b, 2);
}
void AppendFloat(QByteArray& out, double v)
{
    char b[4];
    PutFloat(b, static_cast<float>(v));
    out.append(b, 4);
}

void AppendRecord(QByteArray& out, quint32& counter, int kind, const Pt2d* pts, int n)
{
    AppendU16(out, quint16(kind));
    AppendU16(out, quint16(n));
    for (int i = 0; i < n; ++i) {
        AppendFloat(out, pts[i].x);
        AppendFloat(out, pts[i].y);
    }
    ++counter;
}

// A polyline longer than a record: pieces of at most MAX_RECORD_POINTS sharing their joint.
void AppendPolyline(QByteArray& out, quint32& counter, const std::vector<Pt2d>& pts)
{
    const int n = int(pts.size());
    if (n == 0)
        return;
    int start = 0;
    for (;;) {
        const int end = std::min(start + MAX_RECORD_POINTS - 1, n - 1);
        AppendRecord(out, counter, SHAPE_POLYLINE, pts.data() + start, end - start + 1);
        if (end >= n - 1)
            return;
        start = end;
    }
}

// A bezier longer than a record: pieces cut at nodes (every third point), sharing the node.
void AppendBezier(QByteArray& out, quint32& counter, const Pt2d* pts, int n)
{
    if (n <= MAX_RECORD_POINTS) {
        AppendRecord(out, counter, SHAPE_BEZIER, pts, n);
        return;
    }
    const int segs = (n - 1) / 3;
    const int maxSegs = (MAX_RECORD_POINTS - 1) / 3;
    for (int s = 0; s < segs; s += maxSegs) {
        const int e = std::min(s + maxSegs, segs);
        AppendRecord(out, counter, SHAPE_BEZIER, pts + 3 * s, 3 * (e - s) + 1);
    }
}

bool ReadAll(const QString& path, QByteArray& data)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > MAX_FILE_SIZE)
        return false;
    const qint64 size = f.size();
    data.resize(size);
    return f.read(data.data(), size) == size;
}

// Copies len bytes of src from offset from to the end of dst, in the kernel where it can.
bool CopyRange(QFile& src, qint64 from, qint64 len, QSaveFile& dst)
{
    if (!dst.flush())
        return false;
    loff_t in = from;
    loff_t out = dst.pos();
    qint64 left = len;
    while (left > 0) {
        const ssize_t n = ::copy_file_range(src.handle(), &in, dst.handle(), &out, size_t(left), 0);
        if (n <= 0)
            break;
        left -= n;
    }
    if (!dst.seek(out) || !src.seek(in))
        return false;
    // Where the kernel cannot copy (another file system, an old kernel), by hand.
    QByteArray buf;
    while (left > 0) {
        buf.resize(qsizetype(std::min<qint64>(left, 1 << 20)));
        const qint64 n = src.read(buf.data(), buf.size());
        if (n <= 0 || dst.write(buf.constData(), n) != n)
            return false;
        left -= n;
    }
    return true;
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return gf_CommitWhole(f);
}

bool IsLibHeader(const QByteArray& data)
{
    return data.size() >= HEAD_SIZE && std::strncmp(data.constData(), MAGIC, sizeof(MAGIC)) == 0;
}

QByteArray NameField(const QString& text, int field)
{
    QByteArray b = CImgLibFile::EncodeText(text, field - 1);
    b.resize(field, '\0');
    return b;
}

} // namespace

// ------------------------------------------------------------------ texts

QByteArray CImgLibFile::EncodeText(const QString& text, int maxBytes)
{
    QByteArray u = text.toUtf8();
    const int nul = u.indexOf('\0');
    if (nul >= 0)
        u.truncate(nul);
    if (u.size() <= maxBytes)
        return u;
    int cut = maxBytes;
    while (cut > 0 && (uchar(u[cut]) & 0xC0) == 0x80)
        --cut;
    return u.left(cut);
}

QString CImgLibFile::DecodeText(const char* buf, int size)
{
    const char* end = static_cast<const char*>(std::memchr(buf, 0, size_t(size)));
    const QByteArray bytes(buf, end ? int(end - buf) : size);
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec(bytes);
    if (dec.hasError())
        s = QString::fromLatin1(bytes);
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

// ------------------------------------------------------------------ reading

int CImgLibFile::ReadLibFile(const QString& path, char* buf, int mode, int index)
{
    if (path.isEmpty() || !buf)
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    char cnt[4];
    if (!f.seek(COUNT_POS) || f.read(cnt, 4) != 4)
        return 0;
    const qint32 count = qint32(Get32(cnt));
    if (mode == 0)
        return f.seek(0) && f.read(buf, HEAD_SIZE) == HEAD_SIZE ? 1 : 0;
    if (mode == 1 && index >= 0 && index < count) {
        const qint64 pos = HEAD_SIZE + qint64(index) * ITEM_SIZE;
        return f.seek(pos) && f.read(buf, ITEM_SIZE) == ITEM_SIZE ? 1 : 0;
    }
    return 0;
}

int CImgLibFile::ReadLibData(const QString& path, char* buf, int mode, qint64 offset, int length)
{
    if (mode != 2 || path.isEmpty() || !buf || offset < 0 || length < 0)
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || offset + length > f.size())
        return 0;
    return f.seek(offset) && f.read(buf, length) == length ? 1 : 0;
}

int CImgLibFile::ReadLibName(const QString& path, QString& name, QString& engName)
{
    char head[HEAD_SIZE];
    if (!ReadLibFile(path, head, 0, 0) || DecodeText(head, 20) != QLatin1String(MAGIC)) {
        name.clear();
        return 0;
    }
    name = DecodeText(head + 20, NAME_FIELD);
    engName = Get32(head + ENG_FLAG_POS) ? DecodeText(head + ENGNAME_POS, ENGNAME_FIELD) : name;
    return 1;
}

int CImgLibFile::IsSystemLib(const QString& path)
{
    char head[HEAD_SIZE];
    if (path.isEmpty() || !ReadLibFile(path, head, 0, 0))
        return 0;
    return qint32(Get32(head + SYS_FLAG_POS));
}

int CImgLibFile::ReadImageCount(const QString& path)
{
    char head[HEAD_SIZE];
    if (!ReadLibFile(path, head, 0, 0))
        return -1;
    return qint32(Get32(head + COUNT_POS));
}

ImgLibEntry CImgLibFile::DecodeEntry(const char* buf)
{
    ImgLibEntry e;
    e.strName = DecodeText(buf, NAME_FIELD);
    e.fWidth = GetFloat(buf + ITEM_WIDTH);
    e.fHeight = GetFloat(buf + ITEM_HEIGHT);
    e.nOffset = Get32(buf + ITEM_OFFSET);
    e.nRecords = Get32(buf + ITEM_RECORDS);
    e.thumb = QByteArray(buf + ITEM_THUMB, THUMB_BYTES);
    return e;
}

bool CImgLibFile::ReadEntry(const QString& path, int index, ImgLibEntry& entry)
{
    char buf[ITEM_SIZE];
    if (!ReadLibFile(path, buf, 1, index))
        return false;
    entry = DecodeEntry(buf);
    return true;
}

// ------------------------------------------------------------------ changing

int CImgLibFile::CreateLib(const QString& path, const QString& name, const QString& engName, int sysFlag)
{
    QByteArray head(HEAD_SIZE, '\0');
    std::memcpy(head.data(), MAGIC, sizeof(MAGIC));
    head.replace(20, NAME_FIELD, NameField(name, NAME_FIELD));
    Put32(head.data() + ENG_FLAG_POS, engName.isEmpty() ? 0 : 1);
    Put32(head.data() + SYS_FLAG_POS, quint32(sysFlag));
    Put32(head.data() + FIXED_256_POS, 256);
    Put32(head.data() + COUNT_POS, 0);
    head.replace(ENGNAME_POS, ENGNAME_FIELD, NameField(engName, ENGNAME_FIELD));
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return LIB_OPEN_ERROR;
    if (f.write(head) != head.size() || !f.flush()) {
        f.close();
        f.remove();
        return LIB_WRITE_ERROR;
    }
    return LIB_OK;
}

int CImgLibFile::AppendImage(const QString& path, const QString& name, float width, float height,
                             const QByteArray& thumb, const QByteArray& records, quint32 recordCount,
                             int* newCount)
{
    // Only the header and the directory are read; the image data goes over file to file.
    QFile src(path);
    if (path.isEmpty() || !src.open(QIODevice::ReadOnly))
        return LIB_OPEN_ERROR;
    const qint64 size = src.size();
    QByteArray dir(HEAD_SIZE, '\0');
    if (src.read(dir.data(), HEAD_SIZE) != HEAD_SIZE || !IsLibHeader(dir))
        return LIB_OPEN_ERROR;
    const qint32 count = qint32(Get32(dir.constData() + COUNT_POS));
    if (count >= MAX_IMAGES)
        return LIB_FULL;
    const qint64 dirEnd = HEAD_SIZE + qint64(count) * ITEM_SIZE;
    if (count < 0 || dirEnd > size)
        return LIB_DAMAGED;
    if (size + ITEM_SIZE + records.size() > MAX_FILE_SIZE)
        return LIB_TOO_LARGE;
    dir.resize(dirEnd);
    if (src.read(dir.data() + HEAD_SIZE, dirEnd - HEAD_SIZE) != dirEnd - HEAD_SIZE)
        return LIB_WRITE_ERROR;

    QByteArray entry(ITEM_SIZE, '\0');
    QByteArray text = EncodeText(name, NAME_TEXT);
    text.resize(NAME_TEXT, ' ');
    entry.replace(0, NAME_TEXT, text);
    PutFloat(entry.data() + ITEM_WIDTH, width);
    PutFloat(entry.data() + ITEM_HEIGHT, height);
    Put32(entry.data() + ITEM_OFFSET, quint32(size + ITEM_SIZE));
    Put32(entry.data() + ITEM_RECORDS, recordCount);
    entry.replace(ITEM_THUMB, THUMB_BYTES, thumb.left(THUMB_BYTES).leftJustified(THUMB_BYTES, '\0'));

    Put32(dir.data() + COUNT_POS, quint32(count + 1));
    for (qint32 i = 0; i < count; ++i) {
        char* p = dir.data() + HEAD_SIZE + qint64(i) * ITEM_SIZE + ITEM_OFFSET;
        Put32(p, Get32(p) + ITEM_SIZE);
    }
    QSaveFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(dir) == dir.size() && f.write(entry) == entry.size()
                    && CopyRange(src, dirEnd, size - dirEnd, f) && f.write(records) == records.size();
    if (!ok) {
        f.cancelWriting();
        return LIB_WRITE_ERROR;
    }
    src.close();
    if (!gf_CommitWhole(f))
        return LIB_WRITE_ERROR;
    if (newCount)
        *newCount = count + 1;
    return LIB_OK;
}

int CImgLibFile::RemoveImage(const QString& path, int k, int* newCount)
{
    QByteArray old;
    if (!ReadAll(path, old) || !IsLibHeader(old))
        return LIB_OPEN_ERROR;
    const qint32 count = qint32(Get32(old.constData() + COUNT_POS));
    if (k < 0 || k >= count)
        return LIB_BAD_INDEX;
    const qint64 size = old.size();
    const qint64 dirEnd = HEAD_SIZE + qint64(count) * ITEM_SIZE;
    if (dirEnd > size)
        return LIB_DAMAGED;
    const auto offsetOf = [&](qint32 i) {
        return qint64(Get32(old.constData() + HEAD_SIZE + qint64(i) * ITEM_SIZE + ITEM_OFFSET));
    };
    const qint64 dataStart = offsetOf(k);
    const qint64 nextStart = k == count - 1 ? size : offsetOf(k + 1);
    if (dataStart < dirEnd || nextStart < dataStart || nextStart > size)
        return LIB_DAMAGED;

    const qint64 entryPos = HEAD_SIZE + qint64(k) * ITEM_SIZE;
    QByteArray out;
    out.reserve(size - ITEM_SIZE - (nextStart - dataStart));
    out.append(old.constData(), entryPos);
    out.append(old.constData() + entryPos + ITEM_SIZE, dataStart - entryPos - ITEM_SIZE);
    out.append(old.constData() + nextStart, size - nextStart);
    Put32(out.data() + COUNT_POS, quint32(count - 1));
    const qint64 removed = nextStart - dataStart;
    for (qint32 i = 0; i < count - 1; ++i) {
        char* p = out.data() + HEAD_SIZE + qint64(i) * ITEM_SIZE + ITEM_OFFSET;
        Put32(p, quint32(Get32(p) - ITEM_SIZE - (i < k ? 0 : removed)));
    }
    if (!WriteAll(path, out))
        return LIB_WRITE_ERROR;
    if (newCount)
        *newCount = count - 1;
    return LIB_OK;
}

// ------------------------------------------------------------------ encoding an image

void CImgLibFile::WriteSections(const CSectObject* first, quint32& counter, QByteArray& out)
{
    for (const CSectObject* s = first; s; s = s->GetNext()) {
        switch (s->GetType()) {
        case SECT_POINT: {
            const Pt2d p = s->GetStart();
            AppendRecord(out, counter, SHAPE_POINT, &p, 1);
            break;
        }
        case SECT_POLYLINE: {
            std::vector<Pt2d> pts(size_t(std::max(0, s->GetNodeCount())));
            for (int i = 0; i < int(pts.size()); ++i)
                pts[size_t(i)] = s->GetNode(i);
            AppendPolyline(out, counter, pts);
            break;
        }
        case SECT_BEZIER: {
            const auto* b = static_cast<const CSectBezier2d*>(s);
            if (b->GetPtCount() > 0)
                AppendBezier(out, counter, b->GetPtArray(), b->GetPtCount());
            break;
        }
        case SECT_ARC:
        case SECT_CIRCLE:
        case SECT_ELLIPSE: {
            CSectBezier2d* bez = nullptr;
            if (s->GetType() == SECT_ARC)
                bez = static_cast<const CSectArc2d*>(s)->ConvertToBezier();
            else if (s->GetType() == SECT_CIRCLE)
                bez = static_cast<const CSectCircle2d*>(s)->ConvertToBezier();
            else
                bez = static_cast<const CSectEllipse2d*>(s)->ConvertToBezier();
            WriteSections(bez, counter, out);
            for (CSectObject* d = bez; d;) {
                CSectObject* next = d->GetNext();
                delete d;
                d = next;
            }
            break;
        }
        default:
            break;
        }
    }
}

void CImgLibFile::WriteShapes(const CEntity* ent, quint32& counter, QByteArray& out)
{
    if (!ent)
        return;
    const int type = ent->GetType() & 0xFFFF;
    if (type >= ENT_CURVE && type <= ENT_POLYGON)
        if (const CSectChain* chain = ent->GetSectChain())
            WriteSections(chain->GetSectHead(), counter, out);
    for (const CEntity* c = ent->GetChildHead(); c; c = c->GetNext())
        WriteShapes(c, counter, out);
}

QByteArray CImgLibFile::EncodePicked(CFennix* dm, quint32& counter)
{
    QByteArray out;
    if (!dm)
        return out;
    std::vector<tagPickItem> items(size_t(std::max(0, dm->GetPickCount())));
    const int n = items.empty() ? 0 : dm->CopyPickList(items.data(), int(items.size()));
    for (int i = 0; i < n; ++i)
        WriteShapes(items[size_t(i)].m_pEnt, counter, out);
    return out;
}

QImage CImgLibFile::RenderThumbnail(CFennix* dm, int width, int height)
{
    if (!dm || width <= 0 || height <= 0)
        return QImage();
    Box2d box = dm->GetPickBox();
    if (box.IsEmpty() || (box.Width() <= 0.0 && box.Height() <= 0.0)) {
        const Pt2d m = box.IsEmpty() ? Pt2d(0.0, 0.0) : box.GetMinPt();
        box = Box2d(m.x, m.y, m.x + 10.0, m.y + 10.0);
    } else {
        const double dx = box.Width() * 0.05;
        const double dy = box.Height() * 0.05;
        box = Box2d(box.x1 - dx, box.y1 - dy, box.x2 + dx, box.y2 + dy);
    }
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    CDrawDC dc;
    dc.SetDevWndWidth(width);
    dc.SetDevWndHeight(height);
    dc.SetWndDC(&painter);
    dc.SetCurBuffer(0);
    dc.SetScale(std::max(box.Width() / width, box.Height() / height));
    dc.SetLogWndCenter(box.GetCenterPt());
    dc.SetColor(qRgb(255, 0, 0));
    for (CEntity* e = dm->GetChildHead(); e; e = e->GetNext())
        if (e->IsPicked())
            e->Draw(&dc, ENTDRAW_CALLERCOLOR, nullptr, 0);
    dc.SetWndDC(nullptr);
    painter.end();
    return img;
}

QByteArray CImgLibFile::EncodeThumbnail(const QImage& src)
{
    QByteArray out(THUMB_BYTES, '\0');
    if (src.isNull())
        return out;
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(img.width(), THUMB_SIZE);
    const int h = std::min(img.height(), THUMB_SIZE);
    for (int r = 0; r < THUMB_SIZE; ++r) {
        const int y = THUMB_SIZE - 1 - r;
        if (y >= h)
            continue;
        char* row = out.data() + r * THUMB_ROW_BYTES;
        for (int x = 0; x < w; ++x)
            if ((img.pixel(x, y) & 0xffffffu) == 0xffffffu)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80u >> (x % 8)));
    }
    return out;
}

QImage CImgLibFile::DecodeThumbnail(const QByteArray& bytes)
{
    QImage img(THUMB_SIZE, THUMB_SIZE, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (bytes.size() < THUMB_BYTES)
        return img;
    for (int r = 0; r < THUMB_SIZE; ++r) {
        const uchar* row = reinterpret_cast<const uchar*>(bytes.constData()) + r * THUMB_ROW_BYTES;
        for (int x = 0; x < THUMB_SIZE; ++x)
            if (!(row[x / 8] & (0x80u >> (x % 8))))
                img.setPixel(x, THUMB_SIZE - 1 - r, qRgb(0, 0, 0));
    }
    return img;
}

// ------------------------------------------------------------------ decoding records

bool CImgLibFile::DecodeRecords(const char* data, qint64 size, quint32 count, std::vector<ImgLibShape>& out)
{
    out.clear();
    if (size < 0 || (!data && size > 0) || qint64(count) > size / 4)
        return false;
    qint64 pos = 0;
    for (quint32 r = 0; r < count; ++r) {
        if (size - pos < 4)
            return false;
        const int kind = qFromLittleEndian<quint16>(data + pos);
        const int n = qFromLittleEndian<quint16>(data + pos + 2);
        pos += 4;
        if (size - pos < qint64(n) * 8)
            return false;
        const bool known = kind == SHAPE_POINT || kind == SHAPE_POLYLINE || kind == SHAPE_BEZIER;
        // A bezier holds 3k + 1 points; any other count cannot be built.
        const bool usable = n > 0 && (kind != SHAPE_BEZIER || (n >= 4 && (n - 1) % 3 == 0));
        if (known && usable) {
            ImgLibShape shape;
            shape.nKind = kind;
            shape.pts.resize(size_t(n));
            for (int i = 0; i < n; ++i) {
                const double x = GetFloat(data + pos + 8 * i);
                const double y = GetFloat(data + pos + 8 * i + 4);
                if (!std::isfinite(x) || !std::isfinite(y))
                    return false;
                shape.pts[size_t(i)] = Pt2d(x, y);
            }
            out.push_back(std::move(shape));
        }
        pos += qint64(n) * 8;
    }
    return true;
}
