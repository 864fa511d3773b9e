#include "platform/fennix/FileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <array>

quint32 gf_Crc32(const char* data, qint64 size, quint32 crc)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qint64 i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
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
