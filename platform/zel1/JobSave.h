#pragma once

// Every save of the document to a file goes through gf_SaveJob, whoever asks for it: the
// operator (File > Save, Save As, the save before an open, Save pick), a run (after each part, at
// a reset of the count) and the autosave. One order for all of them:
//   1. whether the file may be written: the operator is asked or told (gf_MayWriteJob); a save
//      nobody asked for at this moment never writes over another program's version of the
//      file, a job another program marks, or a file in the place the job's file left;
//   2. the bytes, read back as opening would (WriteTlxData); an autosave writes the note that
//      names its job first, and is not written without it (gf_LeftRunsAutosaving);
//   3. the job's lock taken (a run another program begins meanwhile would hold a file no longer
//      the job's), then the run records learn of the content before the file holds it: a run
//      recording on the job, what the document refused, and what the notes of the file it
//      replaces say of runs on it since (gf_LeftRunsNoting);
//   4. the file written beside the old one and renamed over it (PutTlxData);
//   5. the records learn the file holds it: a record the save ends goes (gf_LeftRunsSaved), a
//      save during a run notes what it carries (gf_LeftRunsNoteSaved), a save of the picked
//      objects over the job's file is a content that file had (gf_LeftRunsPickSaved), an
//      autosave its note (gf_LeftRunsAutoSaved); a job given back is let go of once its file
//      holds it.
// The callers keep what is theirs: the failure boxes, the document's name and its modified flag.

#include <QString>

#include <functional>

class CEntity;

enum class JobSaveKind {
    Operator,   // File > Save, Save As, the save before an open
    Pick,       // Save pick: the picked objects alone, over any file
    Unasked,    // during a run: after a part, at a reset of the count
    Autosave,   // the safety copy, which is never the job's file
};

struct JobSave
{
    JobSaveKind kind = JobSaveKind::Operator;
    QString path;
    // The file's information strings.
    QString author, date, comment;
    int flags = 0;   // TlxSaveFlag
    // Operator and Pick: shows a message of the given type and returns the button chosen (none:
    // the program's message box).
    std::function<int(const QString& text, unsigned type)> box;
};

// Nothing was written: the operator said No, or was told why the file is not written over.
constexpr int JOBSAVE_DECLINED = -1;

// The registered document saved as save says: TLXF_OK, JOBSAVE_DECLINED or the failure
// (TlxFileResult: TLXF_CHANGED where a save nobody asked for may not write the file). refused
// gets the entity that does not read back, as SaveTlxFile's.
int gf_SaveJob(const JobSave& save, const CEntity** refused = nullptr);
