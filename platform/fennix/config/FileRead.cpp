#include "platform/fennix/config/FileRead.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/Language.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct Fd
{
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString SizeText(qint64 bytes)
{
    constexpr qint64 MB = 1 << 20;
    if (bytes >= MB && bytes % MB == 0)
        return QStringLiteral("%1 MB").arg(bytes / MB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

int gf_ReadRegularFile(const QString& path, QByteArray& data, qint64 maxBytes)
{
    data.clear();
    if (path.isEmpty() || maxBytes < 0)
        return FILEREAD_OPEN;
    // Not blocking: opening a FIFO would wait for a writer before it could be refused.
    const Fd file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return FILEREAD_OPEN;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        return FILEREAD_OPEN;
    if (!S_ISREG(st.st_mode))
        return FILEREAD_NOTREGULAR;
    if (st.st_size > maxBytes)
        return FILEREAD_TOOLARGE;
    QFile reader;
    if (!reader.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return FILEREAD_OPEN;
    QByteArray bytes = gf_ReadBounded(reader, maxBytes);
    if (reader.error() != QFileDevice::NoError)
        return FILEREAD_OPEN;
    if (bytes.size() > maxBytes)
        return FILEREAD_TOOLARGE;
    data = std::move(bytes);
    return FILEREAD_OK;
}

QString gf_FileReadMessage(int result, const QString& path, qint64 maxBytes)
{
    switch (result) {
    case FILEREAD_OK:
        return QString();
    case FILEREAD_NOTREGULAR:
        return gf_Str(QStringLiteral("FILE_NOTREGULAR"), QStringLiteral("%1 is not a file (a folder, device or pipe): it is not read."))
            .arg(path);
    case FILEREAD_TOOLARGE:
        return gf_Str(QStringLiteral("FILE_TOOLARGE"), QStringLiteral("%1 is larger than %2, the most that is read."))
            .arg(path, SizeText(maxBytes));
    default:
        return gf_Str(QStringLiteral("CANNOTREADFILE"), QStringLiteral("Cannot read")) + QLatin1Char(' ') + path;
    }
}
