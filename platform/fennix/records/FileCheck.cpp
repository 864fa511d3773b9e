#include "platform/fennix/records/FileCheck.h"

#include "platform/fennix/records/FileLock.h"

#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

bool gf_CommitWhole(QSaveFile& file)
{
    // QSaveFile::commit renames the file in place even when its last flush failed (a full disk
    // under its buffer's size): the bytes must all be in the file first, and on the disk.
    if (!file.flush() || (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)) {
        file.cancelWriting();
        return false;
    }
    CFileLockCarry lock(file);
    const bool ok = file.commit();
    lock.Committed(ok);
    return ok;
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
    return gf_CommitWhole(file) ? 1 : 0;
}

bool gf_AppendWhole(int fd, const QByteArray& data, qint64 oldSize, qint64 (*write)(int, const char*, qint64))
{
    qsizetype done = 0;
    while (done < data.size()) {
        const qint64 n = write ? write(fd, data.constData() + done, data.size() - done)
                               : qint64(::write(fd, data.constData() + done, size_t(data.size() - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done == data.size() && ::fdatasync(fd) == 0)
        return true;
    // What the disk took of it goes again: the file ends as it did.
    if (::ftruncate(fd, oldSize) == 0)
        ::fdatasync(fd);
    return false;
}

namespace {

// A file as noted: how it stood on disk (a file that stands so was not written since) and what
// it held.
struct NotedFile
{
    struct stat st {};
    QByteArray hash;
    QString id;   // gf_FileIdentity then
};

QMutex g_notedLock;
QHash<QString, NotedFile> g_noted;

bool SameStat(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
           && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

QByteArray gf_ContentHash(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
}

QByteArray gf_ContentHash(QIODevice& file)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

void gf_NoteFileContent(const QString& path, const QByteArray& data)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    NotedFile noted;
    noted.hash = gf_ContentHash(data);
    if (::stat(QFile::encodeName(key).constData(), &noted.st) != 0 || noted.st.st_size != data.size())
        noted.st = {};
    else
        noted.id = gf_FileIdentity(key);
    const QMutexLocker lock(&g_notedLock);
    g_noted.insert(key, noted);
}

bool gf_FileChangedOnDisk(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    const QMutexLocker lock(&g_notedLock);
    const auto it = g_noted.find(key);
    struct stat st;
    if (it == g_noted.end() || ::stat(QFile::encodeName(key).constData(), &st) != 0 || SameStat(st, it->st))
        return false;
    // Touched is not changed: the bytes tell.
    QFile f(key);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray hash = gf_ContentHash(gf_ReadBounded(f, qint64(1) << 30));
    if (hash != it->hash)
        return true;
    it->st = st;
    return false;
}

QByteArray gf_NotedContentHash(const QString& path)
{
    if (!QFileInfo::exists(path) || gf_FileChangedOnDisk(path))
        return QByteArray();
    const QMutexLocker lock(&g_notedLock);
    return g_noted.value(QFileInfo(path).absoluteFilePath()).hash;
}

QString gf_NotedFileId(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    const QMutexLocker lock(&g_notedLock);
    const auto it = g_noted.constFind(key);
    if (it == g_noted.cend() || it->st.st_ino == 0)
        return QString();
    return it->id;
}

QString gf_RenamedNotedFile(const QString& path)
{
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    NotedFile noted;
    {
        const QMutexLocker lock(&g_notedLock);
        const auto it = g_noted.constFind(key);
        if (it == g_noted.cend() || it->st.st_ino == 0 || it->id.isEmpty())
            return QString();
        noted = *it;
    }
    if (gf_FileIdentity(key) == noted.id)
        return QString();
    // Only the folder is looked through: a file moved elsewhere (to the trash, say) is not
    // followed there.
    const QDir folder = info.absoluteDir();
    QString found;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString at = folder.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_dev != noted.st.st_dev || st.st_ino != noted.st.st_ino || gf_FileIdentity(at) != noted.id)
            continue;
        if (!found.isEmpty())
            return QString();
        found = at;
    }
    return found;
}

void gf_ForgetNotedFiles()
{
    const QMutexLocker lock(&g_notedLock);
    g_noted.clear();
}

void gf_MoveNotedFile(const QString& from, const QString& to)
{
    const QString was = QFileInfo(from).absoluteFilePath(), now = QFileInfo(to).absoluteFilePath();
    const QMutexLocker lock(&g_notedLock);
    const auto it = g_noted.find(was);
    if (it == g_noted.end() || was == now)
        return;
    const NotedFile noted = *it;
    g_noted.erase(it);
    g_noted.insert(now, noted);
}

namespace {

bool& BirthTimesRead()
{
    static bool read = true;
    return read;
}

// The inode's generation, which a file system gives each file made in a reused inode anew and a
// rename or a link keeps (-1: the file system keeps none, or the file cannot be opened).
qint64 InodeGeneration(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    long generation = 0;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
    ::close(fd);
    return known ? qint64(quint32(generation)) : -1;
}

} // namespace

QString gf_FileIdentity(const QString& path)
{
    struct statx stx {};
    if (path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &stx) != 0)
        return QString();
    const quint64 dev = (quint64(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
    const QString file = QStringLiteral("%1:%2").arg(dev).arg(quint64(stx.stx_ino));
    // The kernel reuses an inode number at once: when the file was made tells two apart.
    if ((stx.stx_mask & STATX_BTIME) && BirthTimesRead())
        return file + QStringLiteral(":%1.%2").arg(qint64(stx.stx_btime.tv_sec)).arg(quint32(stx.stx_btime.tv_nsec));
    // Without birth times the change time is no stand-in: every rename and link changes it, and
    // the job would be another file after each. The inode's generation tells a reused inode
    // where the file system keeps one.
    if (const qint64 generation = S_ISREG(stx.stx_mode) ? InodeGeneration(path) : -1; generation >= 0)
        return file + QStringLiteral(":g%1").arg(generation);
    return file;
}

bool gf_SetFileBirthTimesRead(bool read)
{
    return std::exchange(BirthTimesRead(), read);
}

void gf_SetFileAside(const QString& path)
{
    const QString stem = path + QStringLiteral(".bad");
    QString bad = stem;
    for (int i = 1; QFileInfo::exists(bad) && i < 1000; ++i)
        bad = stem + QString::number(i);
    QFile::rename(path, bad);
}

// The listing is unsorted and times are read only past keep, as plain stat times: sorting by
// local times reads the time zone at each compare, and a folder pruned at each note written
// cost its whole size in them.
void gf_KeepNewestFiles(const QString& folder, qsizetype keep, const std::function<bool(const QString& name)>& ours)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    if (names.size() <= keep)
        return;
    std::vector<std::pair<qint64, QString>> dated;
    dated.reserve(size_t(names.size()));
    for (const QString& name : names) {
        if (ours && !ours(name))
            continue;
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            dated.emplace_back(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, path);
    }
    if (qsizetype(dated.size()) <= keep)
        return;
    const auto cut = dated.end() - std::ptrdiff_t(keep);
    std::nth_element(dated.begin(), cut, dated.end());
    for (auto it = dated.begin(); it != cut; ++it)
        QFile::remove(it->second);
}
