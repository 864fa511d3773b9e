#include "platform/zel1/PartDocSave.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/RunValues.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/zel1/RunRecord.h"
#include "platform/zel1/ZelDev.h"

QString gf_PartSavePath(const CZelDev* dev)
{
    if (!dev || !dev->m_cfg.nSaveEachPart)
        return QString();
    return gf_GetCurFileName();
}

int gf_SaveDocAfterPart(const QString& path)
{
    const int saved = SaveTlxFile(path, QString(), QString(), QString(), 0);
    if (saved != TLXF_OK)
        return saved;
    if (CFennix* dm = gf_GetFennix())
        dm->GetRunValues().Clear();
    // A file of this content is the running job's, as its record knows.
    gf_RunRecordSaved(path);
    return saved;
}
