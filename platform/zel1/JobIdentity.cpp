#include "platform/zel1/JobIdentity.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/RunRecordStore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString gf_JobPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString gf_JobPathUncleaned(const QString& path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString gf_PathAsSpelt(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString gf_RecordBesidePath(const QString& docPath)
{
    return gf_JobPath(docPath) + QStringLiteral(".run");
}

QString gf_JobFileId(const QString& path, IdOf of)
{
    switch (of) {
    case IdOf::FILE_THERE:
        return gf_FileIdentity(path);
    case IdOf::FILE_OPENED:
        return gf_NotedFileId(path);
    case IdOf::THERE_OR_OPENED:
        if (const QString there = gf_FileIdentity(path); !there.isEmpty())
            return there;
        return gf_NotedFileId(path);
    case IdOf::OPENED_GONE:
        return QFileInfo::exists(path) ? QString() : gf_NotedFileId(path);
    }
    return QString();
}

bool gf_IsSameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && a == b;
}

bool gf_IsFileKnownAs(const QString& path, const QString& id)
{
    return gf_IsSameFile(gf_JobFileId(path), id);
}

QString gf_FileInFolderKnownAs(const QString& folder, const QString& id)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (const QString at = dir.filePath(name); !QFileInfo(at).isSymLink() && gf_IsFileKnownAs(at, id))
            return at;
    return QString();
}

bool gf_NotedFileLeftPath(const QString& path)
{
    return !gf_JobFileId(path, IdOf::OPENED_GONE).isEmpty();
}

bool gf_RecordNamesDocument(const CRunRecord::Left& left, const QString& docPath, const QString& recordPath,
                            const QString& movedId)
{
    if (left.docPath.isEmpty() || docPath.isEmpty())
        return false;
    const QString now = gf_JobPath(docPath);
    if (gf_JobPath(left.docPath) == now)
        return true;
    // A file renamed since the program opened it is known by what it was then; a save of either
    // made the other of it.
    const QString id = QFileInfo::exists(now) ? gf_JobFileId(now) : gf_JobFileId(docPath, IdOf::FILE_OPENED);
    const QStringList folders{QFileInfo(now).absolutePath(), QFileInfo(left.docPath).absolutePath()};
    if (!left.docId.isEmpty() && (gf_SavesFollow(id, left.docId, folders) || gf_SavesFollow(left.docId, id, folders)))
        return true;
    // The file the document's job was, gone from the path before this program wrote one there.
    if (!left.docId.isEmpty() && !movedId.isEmpty()
        && (gf_SavesFollow(movedId, left.docId, folders) || gf_SavesFollow(left.docId, movedId, folders)))
        return true;
    return !QFileInfo::exists(left.docPath) && QFileInfo(left.docPath).fileName() == QFileInfo(now).fileName()
           && gf_JobPath(recordPath) == gf_RecordBesidePath(now);
}

bool gf_IsJobsOwnFile(const QString& job, bool jobMoved, const QString& docId, const QString& docPath,
                      const QString& fileId)
{
    if (jobMoved)
        return false;
    if (job.isEmpty() || gf_JobPath(job) == gf_JobPath(docPath))
        return true;
    return !QFileInfo::exists(job)
           && (docId.isEmpty() || gf_IsSameFile(docId, fileId)
               || (!fileId.isEmpty()
                   && gf_SavesFollow(fileId, docId, {QFileInfo(docPath).absolutePath(), QFileInfo(job).absolutePath()})));
}

bool gf_IsNotedJobFile(const QString& job, const QString& jobId, const QString& docPath, const QString& id)
{
    if (gf_JobPath(job) == gf_JobPath(docPath))
        return true;
    return runstore::OfOneFile(jobId, id, {QFileInfo(docPath).absolutePath(), QFileInfo(job).absolutePath()});
}

RecordMatch gf_RecordMatch(const CRunRecord::Left& left, const QString& docPath, const QByteArray& hash,
                           const QString& recordPath, const CFennix* doc, const QString& movedId)
{
    if (!hash.isEmpty() && left.Knows(hash))
        return MATCH_KNOWN;
    if (!docPath.isEmpty() && gf_RecordNamesDocument(left, docPath, recordPath, movedId))
        return MATCH_NAMED;
    if (!hash.isEmpty()
        && std::find(left.wentOnHashes.begin(), left.wentOnHashes.end(), hash) != left.wentOnHashes.end())
        return MATCH_WENTON;
    if (!hash.isEmpty()
        && std::find(left.carriedHashes.begin(), left.carriedHashes.end(), hash) != left.carriedHashes.end())
        return MATCH_CARRIED;
    if (!docPath.isEmpty())
        return MATCH_NONE;
    const QString beside = CRunRecord::PathFor(docPath, doc);
    if (left.docPath.isEmpty() && !beside.isEmpty()
        && (gf_JobPath(recordPath) == gf_JobPath(beside)
            || gf_JobPath(recordPath).startsWith(gf_JobPath(beside).chopped(4) + QLatin1Char('.'))))
        return MATCH_NAMED;
    return MATCH_NONE;
}
