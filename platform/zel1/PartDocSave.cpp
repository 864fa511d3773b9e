#include "platform/zel1/PartDocSave.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/JobSave.h"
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
    // Never over another program's version, nor in a place the running job's file left: the run
    // saves no more there, the bar says so, and its record keeps every value.
    return gf_SaveJob({JobSaveKind::Unasked, path});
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
