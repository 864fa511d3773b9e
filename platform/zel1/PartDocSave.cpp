#include "platform/zel1/PartDocSave.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/ZelDev.h"

#include <QFileInfo>

QString gf_PartSavePath(const CZelDev* dev)
{
    if (!dev || !dev->m_cfg.nSaveEachPart)
        return QString();
    gf_FollowDocumentFile();
    return gf_GetCurFileName();
}

int gf_SaveRunningDoc(const QString& path)
{
    if (path.isEmpty())
        return TLXF_ERROR;
    // A save nobody asked for at this moment (after a part, a reset count) never writes over
    // another program's version: its values would be lost and marked again.
    if (gf_FileChangedOnDisk(path) || CJobLock::IsHeldElsewhere(path))
        return TLXF_CHANGED;
    // The job a run marks left its path for where its lock cannot follow it (removed, or no
    // lock held): a file made in its old place would be a job of its own. The run saves no more
    // there, and the bar says so; its record keeps every value.
    if (gf_NotedFileLeftPath(path) && gf_RunMarksJob())
        return TLXF_CHANGED;
    QByteArray data;
    if (const int res = WriteTlxData(data, QString(), QString(), QString(), 0))
        return res;
    // A file of this content is the running job's, as its record knows before the file holds
    // it: a program killed between the two leaves a job that comes back as it ran.
    gf_RunRecordSaving(path, data);
    const QString movedId = gf_MovedFileId(path);
    const QString savedOver = gf_JobFileId(path);
    gf_LeftRunsNoting(gf_GetFennix(), path, data, savedOver, true);
    if (!gf_SaveFileSafely(path, data))
        return TLXF_WRITE;
    gf_NoteFileContent(path, data);
    gf_LeftRunsNoteSaved(gf_GetFennix(), path, data, movedId, savedOver);
    // A job given back is in its file now: the run's own lock holds it from here.
    gf_LetGoOfDocumentJob();
    return TLXF_OK;
}

int gf_SaveDocAfterPart(const QString& path)
{
    const int saved = gf_SaveRunningDoc(path);
    if (saved != TLXF_OK)
        return saved;
    if (CFennix* dm = gf_GetFennix())
        dm->GetRunValues().Clear();
    return saved;
}
