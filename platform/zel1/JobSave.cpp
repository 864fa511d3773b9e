#include "platform/zel1/JobSave.h"

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/JobIdentity.h"
#include "platform/zel1/JobLock.h"
#include "platform/zel1/RunRecord.h"

namespace {

bool MayWrite(const JobSave& save)
{
    switch (save.kind) {
    case JobSaveKind::Operator:
    case JobSaveKind::Pick: {
        if (save.box)
            return gf_MayWriteJob(save.path, save.box);
        return gf_MayWriteJob(save.path, [](const QString& text, unsigned type) { return AfxMessageBox(text, type); });
    }
    case JobSaveKind::Unasked:
        // Another program's version written over unasked would lose the values it marked.
        if (gf_FileChangedOnDisk(save.path) || CJobLock::IsHeldElsewhere(save.path))
            return false;
        // The job a run marks left its path for where its lock cannot follow it: a file made in
        // its old place would be a job of its own.
        return !(gf_NotedFileLeftPath(save.path) && gf_RunMarksJob());
    case JobSaveKind::Autosave:
        return true;
    }
    return false;
}

} // namespace

int gf_SaveJob(const JobSave& save, const CEntity** refused)
{
    if (refused)
        *refused = nullptr;
    const QString& path = save.path;
    if (path.isEmpty())
        return TLXF_ERROR;
    if (!MayWrite(save))
        return save.kind == JobSaveKind::Unasked ? TLXF_CHANGED : JOBSAVE_DECLINED;
    // Where the kernel takes no lock the save holds the job's note until its file stands in place.
    CJobLock saving;
    if (saving.TakeToSave(path) == CJobLock::HELD_ELSEWHERE)
        return TLXF_CHANGED;
    const bool unasked = save.kind == JobSaveKind::Unasked;
    const int flags = save.kind == JobSaveKind::Pick ? save.flags | TLXSAVE_PICKONLY : save.flags;
    QByteArray data;
    if (const int res = WriteTlxData(data, save.author, save.date, save.comment, flags, refused))
        return res;
    CFennix* doc = gf_GetFennix();
    // What stood at path as the save began: the file it writes over, and for a save during a
    // run, the job's file that left path meanwhile.
    const QString movedId = unasked ? gf_JobFileId(path, IdOf::OPENED_GONE) : QString();
    const QString savedOver = gf_JobFileId(path);
    if (save.kind == JobSaveKind::Operator)
        gf_LeftRunsSaving(doc, path);
    // An autosave without the note of its job, opened after a death, would mark its job's values
    // again: so would the document on the autosave saved back over it.
    const bool asAutosave = save.kind == JobSaveKind::Autosave || gf_LeftRunsOnAutosave(doc, path);
    if (asAutosave && !gf_LeftRunsAutosaving(doc, path, data))
        return TLXF_WRITE;
    const int result = PutTlxData(path, data, [&] {
        // A program killed between the two leaves a job that comes back as it ran.
        if (unasked)
            gf_RunRecordSaving(path, data);
        gf_LeftRunsNoting(doc, path, data, savedOver, unasked);
    });
    if (result != TLXF_OK)
        return result;
    switch (save.kind) {
    case JobSaveKind::Operator:
        gf_LeftRunsSaved(doc, path);
        break;
    case JobSaveKind::Unasked:
        gf_LeftRunsNoteSaved(doc, path, data, movedId, savedOver);
        break;
    case JobSaveKind::Autosave:
        gf_LeftRunsAutoSaved(doc, path);
        return TLXF_OK;
    case JobSaveKind::Pick:
        gf_LeftRunsPickSaved(doc, path, data, savedOver);
        return TLXF_OK;
    }
    // A job given back is in its file now: other programs may take it, or the run's own lock
    // holds it from here.
    gf_LetGoOfDocumentJob();
    return TLXF_OK;
}
