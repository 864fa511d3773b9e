#include "platform/fennix/records/FileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>

quint32 gf_Crc32(const char* data, qint64 size, quint32 crc)
{
    // zlib's CRC-32 is the same IEEE checksum, computed several bytes per step.
    if (!data || size <= 0)
        return crc;
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef*>(data), z_size_t(size)));
}

void gf_AppendCrc32(QByteArray& data)
{
    char b[4];
    qToLittleEndian(gf_Crc32(data.constData(), data.size()), b);
    data.append(b, 4);
}

bool gf_CheckCrc32(const QByteArray& data)
{
    const qsizetype body = data.size() - 4;
    return body >= 0
           && gf_Crc32(data.constData(), body) == qFromLittleEndian<quint32>(data.constData() + body);
}

QByteArray gf_ReadBounded(QIODevice& file, qint64 maxBytes)
{
    // Sized by the file, not the bound: a buffer of the bound for every small file costs more
    // than the read. A file that grows meanwhile is read on, up to the bound.
    const qint64 limit = maxBytes + 1;
    QByteArray out = file.read(std::clamp<qint64>(file.size() + 1, 1, limit));
    while (out.size() < limit) {
        const QByteArray more = file.read(std::min<qint64>(limit - out.size(), 1 << 20));
        if (more.isEmpty())
            break;
        out += more;
    }
    return out;
}

int gf_SaveFileSafely(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return 0;
    }
    return file.commit() ? 1 : 0;
}

void gf_SetFileAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".bad");
    QString bad = stem;
    for (int i = 1; QFileInfo::exists(bad) && i < 1000; ++i)
        bad = stem + QString::number(i);
    QFile::rename(path, bad);
}
