#pragma once

// The record on disk of a run: a recovery copy of the job as the run had it. A board goes on
// through its list when the program dies, so what the board may mark must be known to the next
// start. As its first part goes out the record holds the document as the run started it (its
// bytes in the document format, unsaved edits included, or, where the document is its file as
// last saved, that file's content hash), what it knows of the file on disk (its path and content
// hash, and each part save's hash after it); then each part is written as sent before any of its
// values reaches the board, by its texts' places in that copy, and as marked once the board has
// marked it whole; an orderly end adds the texts as the run left them. After a crash the job
// comes back as it ran (gf_SettleLeftRun): the copy with every running value past every part
// sent, unsaved, the values in flight named. Nothing is looked for in another version of the
// document: there every value the run may have used, from each text's first value of the run to
// its last sent (after an orderly end, to its last marked), stays used and is told once. The
// record goes only when a save of the job's own file, read back, holds every value it knows
// (gf_LeftRunsSaved), or when the next run on that job, which took it in or refused it, writes
// its own (carrying the values refused): a copy may take the job back but never ends its record.
// A record that goes leaves a note of its values in the state folder ("ended") and beside the
// job (".tlxused", for programs of other users), by each content of the job's file it knew (the
// contents of the job's names a save split from its file, standing as its run began, among them;
// a note names the file the run knew as the job's, not one written at its place since): a
// copy of that file made while the values were unsaved in it refuses them later, and so does the
// job's own file of any of them but the one that held the values as the record went (put back, or
// the file a save replaced, which a hard link keeps), and so does a file put at the job's path
// since by no save of the job, of a content no note names. A save that ends a record with a text it
// names deleted leaves the note for the content it wrote too, which holds none of its values.
// A document that refused values, saved to a file, leaves the same note for that file's content
// until a run on it carries them, and again once that run's record goes with the file past them:
// a text set back onto one is refused. The record it refused, taken in later where such a note
// stands, leaves its values refused there (told once). A save of the job's file appends that
// content to the records of the file that stand (ENTRY_CARRIED: refused there, never taken back;
// ENTRY_SAVED where the saving document refused the record), and notes in the state folder
// ("follows") which file it wrote in place of which, so that a record keeps naming the job's file
// through saves. An autosave is its job as it stood when written: a file of its content refuses
// the values of the job's records that went
// since, and of those that stand (left, ended or live in another program), of runs the document
// did not hold, and those another program's runs used past the document on the job's file before.
// Those values, named to the operator of a document behind its job's file, are noted by the
// file's content then: the job opened again from it refuses them. A document opened from an
// autosave is the job its note names while it stands on that file: its runs record and hold the
// job's file, as those of a job given back without its file do.
//
// The file stands beside the document ("job.tlx" keeps "job.tlx.run"), or, for a document
// without a path, beside the first export file of its texts; where that folder takes no file,
// in the program's own state folder under a name made from that file, and a record another
// document's record holds the name of takes a numbered name beside it. A record beside a
// document leaves a note of where it stands in the state folder, so that a copy or a renamed
// file of content it knows finds it. The document's copy stands in a file of its own beside the
// record ("job.tlx.run.<16 hex digits>.copy"), written once as the run begins and named by the
// record with its size and CRC-32, so that writing the record again costs the same whatever the
// document's size. Little-endian: a magic and a version, then entries, each a record (tag,
// length, body) followed by the CRC-32 of the record. Every whole write goes beside the file and
// is renamed over it: a record kept from a run before stays whole until its successor is.
// The reader bounds every length by what is left and takes the entries up to the first that is
// damaged or cut: a death while an entry was written loses that entry only. The writer holds the
// file to the one bound the reader takes, and every write is checked: a write that fails is cut
// off the file or the record is written again whole, so no entry ever follows a cut one; a part
// the record cannot take is not sent. What is not a plain file is neither read nor written.
// The bytes, field by field, are RunRecordBytes.h's; the state folder's stores (ended notes,
// follows, retired keys, pointers) RunRecordStore.h's; which file is the job's JobIdentity.h's.
// Every save of a document reaches the records through one entry point, gf_SaveJob (JobSave.h),
// which calls the save hooks below in one order for every kind of save. A save that replaces
// the file the document holds reads first what notes written since that file was made say of
// its content (gf_LeftRunsNoting), as the next run's start would have.
//
// The rule, as invariants:
//  1. No value of a part reaches the board before the record names the part.
//  2. A value the record names stays used, in every file and copy of its job and in every other
//     program, until the job's own file holds it (or a later value of its text).
//  3. A record comes back only into the job as its run had it (the copy, or the file as the
//     run knew it); anywhere else its values are refused and the operator is told once.
//  4. A record goes only when what it knew is held elsewhere: by the job's saved file, or by
//     the next run's record on that job (which carries what it refused), and it leaves the note
//     of its values by each content of the job's file it knew.
//  5. A live run's record is its program's (the kernel lock): no other takes it back or ends it.
//
// The states of a record file and the functions that move each (RunRecord.cpp, but where named):
//   none -> live         CRunRecord::WriteFirst, at the run's first part: the copy's file, then
//                        the record renamed into place (a record it replaces there leaves its
//                        note first)
//   live -> live         CRunRecord::Sent, Marked, GaveBack (by the parts' numbers), Saving
//                        (through Put: Append, or Rewrite whole)
//   live -> ended        CRunRecord::End (ENTRY_END); the document keeps it (LeftOnDoc::kept)
//   live -> left         the program dies; its lock goes with it
//   live -> live there   FindLeft passes over a record LiveElsewhere finds its program's (the
//                        kernel lock, or the lock note at the job's place, wherever the job's
//                        file went, naming a living program): the job's file it holds is that
//                        program's to mark and nothing here takes, refuses or ends it; another
//                        file it knows (a copy made while it held values the file lacks, or the
//                        job's file renamed away) refuses them, told once
//   left, ended -> taken TakeIn, called by SettleFound (gf_SettleLeftRun, at an open),
//                        CRunRecord::SettleAndBegin (at a run's start) and gf_BringBackLeftJob (a
//                        start without a document, where nothing was used since: it takes in
//                        what the verdict leaves to choose, and the verdict refuses nothing), as
//                        one verdict says (TakeBackVerdict: a live run's record, one taken back
//                        onto values used since, or of a content its job carried, is refused; one
//                        that knows the document's content is taken in; one that names its file
//                        saved since is the operator's to choose). The document holds a taken
//                        record's kernel lock while it holds it (Kept::hold): LiveElsewhere in
//                        another program finds it taken, wherever the job's file went
//   left, ended -> refused
//                        Refuse, called by SettleFound and CRunRecord::SettleAndBegin as the
//                        verdict says, and for every other record of the job found at a run's
//                        start; the document lists it (LeftOnDoc::refusedRecords) and its values
//                        (LeftOnDoc::refused)
//   taken, refused -> left
//                        gf_ForgetLeftRuns: the document's session goes (the document closed or
//                        dropped); the file stands, as a left record, for the next open or start
//   any -> knows a save  KnowSaved appends ENTRY_SAVED or ENTRY_CARRIED, called by NoteSaved
//                        and RecordsKnowSaved from gf_LeftRunsSaved and gf_LeftRunsNoteSaved, and
//                        before the file is put by WriteSavedNotes and (a part save) RecordsKnowSaved
//                        from gf_LeftRunsNoting
//                        (gf_SaveJob, JobSave.cpp, for every save)
//   taken -> went on     KnowWentOn appends ENTRY_WENTON, called by gf_LeftRunsSaved where the
//                        document that took it in is saved to another file than the job's own
//   went on -> held      HoldWentOn, called by SettleFound and CRunRecord::SettleAndBegin: a
//                        document of a content it went on as keeps it as the one that took it in
//                        did (its runs carry it), and it is neither taken back nor refused there
//   taken, ended -> gone gf_LeftRunsSaved, when the job's file read back holds its values (End
//                        calls it for the run's own part save); WriteFirst of the next run on
//                        the job. Both through RemoveRecord, and only where it wrote the notes:
//                        else the record stays taken, for the next save to end
//   refused -> gone      WriteFirst of the next run on the job, which carries its values
//                        (ENTRY_REFUSED), through RemoveRecord; one whose notes cannot be written
//                        stays refused. A refused record of another file's job is forgotten by
//                        the document there, and its file stays for that file's own save
//   none (End, no part sent)
//                        End writes no record: what the document refused is noted by NoteSaved
//                        for the job's file, where that file is still as the document saved it
//   -> gone              only through RemoveRecord, the one way a record goes: NoteEnded writes
//                        the notes first, and a note that cannot be written keeps the record (it
//                        answers false; the caller keeps it taken or refused, and else it is
//                        found as left at the next start). A file that cannot be removed is
//                        retired by its key (runstore::Retire, RunRecordStore.cpp). Every removal
//                        of a record's file or a store's goes through the records' disk
//                        (CRunRecordDisk::Remove), as every write does. A record at the run's
//                        own place goes by the new record renamed over it (RecordWay::WRITTEN_OVER),
//                        once RemoveRecord wrote its notes; where it could not, WriteFirst writes
//                        the new record at a free name beside it (FreePathBeside) and it stays

// The notes a record's values leave behind it are UsedNotes.h's: each an ended note
// (RunRecordBytes.h) named "<content hash>.<key>" in the ended folders (runstore::EndedDirs: the
// state folder's, and ".tlxused" beside the job, for programs of other users), holding values for
// any file of that content. Each stores its kind (a note of an earlier program is read as the kind
// its flags and name imply: usednotes::KindOf); each kind has one writer, every key is made by
// usednotes::RandomKey or KeyOf, and one reader answers which notes hold which values on a file
// and why (usednotes::HeldOn, HeldByContent, HeldOfRecords, HeldOfGoneFile; what the operator is
// told of each: ReasonText).
//   kind        writer (UsedNotes.cpp)  called by (RunRecord.cpp)        key
//   ended       WriteEnded              NoteEnded, before a record goes  the run's
//                                       (RemoveRecord), one
//                                       per content of the job's file it
//                                       knew
//   saved       WriteSaved              WriteSavedNotes (NoteSaved,      the run's, or its own
//                                       gf_LeftRunsNoteSaved: at every   (a refusal's)
//                                       save of a document that refused
//                                       values), KeepToldValues,
//                                       gf_LeftRunsSaved (a text gone)
//   told        WriteTold               gf_ValuesPassedOnFile            of the content and values
//   carried to  WriteCarriedToName      gf_LeftRunsSaved (a Save As),    of the content and name;
//   a name                              of what runs on the files it     filed under a content no
//                                       came from used                   file has
//   on origin   WriteOnOrigin           NoteOnOrigin: a note of the      the note's, or one of it
//                                       content the document came from,  and the new content
//                                       for what it holds now
//   autosaved   WriteAutosaved          gf_LeftRunsAutoSaved: what       of the content and job
//                                       another program used past the
//                                       document, for its autosave
// Read by: EndedNotes (HeldOn: at an open, a run's start, a save that replaces its file; the
// reason picks the operator's message), RefuseHeldRecordsNotes (HeldOfRecords), SettleFound and
// NoteOnOrigin (HeldByContent), gf_ValuesWentOnFromGoneFile (HeldOfGoneFile). Told values (no
// ranges) are refused without a word.
// Beside them in the state folder (RunRecordStore.h): follows (which file a save wrote in place
// of which: runstore::Parent, NextFollow), autosave notes (NoteAutosave), the pointers of where a
// record stands (PointerFor, written by WriteFirst, removed by RemoveRecord), retired keys
// (runstore::Retire) and, beside each record, its copy (RemoveCopies). Every name read from
// these folders is taken only in its own pattern, and every file is opened as the records are.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <vector>

class CEntity;
class CFennix;
class CPartTexts;

// Where the bytes of the records and of every note the state folder and the job's folder keep
// of them go. The program writes to the file system; a test puts in one that fails as a full
// disk, or a folder that takes no new file, does, or that a program is killed inside.
class CRunRecordDisk
{
public:
    virtual ~CRunRecordDisk() = default;
    // As write(2): the bytes taken (fewer when the disk fills), or -1.
    virtual qint64 Write(int fd, const char* data, qint64 size);
    // The whole file written beside path and renamed over it; false leaves path as it was.
    virtual bool Save(const QString& path, const QByteArray& data);
    // A file written beside its place put in it (rename(2)); false leaves both as they were.
    virtual bool Rename(const QString& from, const QString& to);
    // A file taken away (a link itself, not what it names); false where it could not be.
    virtual bool Remove(const QString& path);
};

class CRunRecord
{
public:
    // A text of a part sent: where it stands in the document, what the operator reads of it,
    // what its export file gets, and the text as it stood when the part took its values.
    struct Text
    {
        std::vector<int> place;   // child indices from the document down to the text
        int type = 0;
        QString label;
        QStringList values;
        QString exportFile;
        bool checkMarked = false;
        bool withTime = false;
        QStringList exports;
        QByteArray state;         // the text's own fields (an entity record without children)
    };
    struct Part
    {
        QString values;           // as the operator reads them
        std::vector<Text> texts;
    };
    // A record as read: the parts sent that it does not know marked, in the order sent, and
    // the last part it knows marked (no texts: none), after which the texts went on.
    struct Left
    {
        QString docPath;          // whole, links resolved (empty: the document had none)
        QString docId;            // the file's device and inode then (empty: not known)
        QByteArray key;           // the run's own: a record written since at the same place is another
        bool jobMoved = false;    // the job's file had left docPath as the run began (renamed)
        // When the values it holds began to be used (ms since the epoch; 0: not known): its run's
        // start, or an earlier one's whose values it carries.
        qint64 began = 0;
        QString copyName;         // the file of the document's copy beside the record (empty: none)
        int unit = -1;            // the program's unit the run wrote places in (-1: not known)
        bool savesEachPart = false;
        QByteArray diskHash;      // the file's content at the run's start (empty: no file)
        QByteArray copy;          // the document as the run had it (empty: the file diskHash names)
        std::vector<QByteArray> savedHashes;   // each part save's content
        // Contents of the job's file that the records this run carries on knew: a file of one
        // of them refuses the values, and takes nothing back.
        std::vector<QByteArray> carriedHashes;
        // Contents the job taken back from this record was saved as to other files than its own:
        // a run there goes on from this record and carries it.
        std::vector<QByteArray> wentOnHashes;
        std::vector<Part> parts;
        Part lastMarked;
        // Each text as the run first sent it: its values from there to its last sent stay used.
        std::vector<Part> firsts;
        // Values of records this run's job refused before it, which the run carries on.
        QStringList refused;
        // An orderly end: the texts as the run left them (place, type and state).
        bool ended = false;
        std::vector<Text> final;
        // Whether a file of this content is the run's: as it began or as a part save left it.
        bool Knows(const QByteArray& hash) const;
    };

    CRunRecord() = default;
    CRunRecord(const CRunRecord&) = delete;
    CRunRecord& operator=(const CRunRecord&) = delete;
    ~CRunRecord();

    // Where the record of a run on a document stands: beside docPath (whole), else beside the
    // first export file of doc's texts; empty when there is neither.
    static QString PathFor(const QString& docPath, const CFennix* doc);
    // Where it stands when that folder takes no file: in the program's own state folder, named
    // after the file PathFor stands beside.
    static QString StatePathFor(const QString& docPath, const CFennix* doc);
    // The state folder (empty: the user's application data folder, "runs"); tests set their own.
    static void SetStateFolder(const QString& folder);
    // A run begins, recording at path (empty: it records nothing), or at fallback when path
    // cannot be made. Nothing is written before its first part; the record names docPath's file
    // as it is now.
    // diskHash: the content hash of docPath's file, when known already.
    void Begin(const QString& path, const QString& docPath, bool savesEachPart, const QString& fallback = QString(),
               const QByteArray* diskHash = nullptr);
    // A run begins on doc (docPath its file, empty for none): a record the program left of a
    // run on it that doc has not taken in brings its values in first where doc is the job as
    // that run had it (its file as saved); otherwise the values it names stay used, no part of
    // doc marks them and the operator is told to open the job again. Then this run records
    // where PathFor says, holding doc as it is now; the objects of doc stay.
    // What the operator is told of the run left (empty: nothing).
    QString SettleAndBegin(CFennix* doc, const QString& docPath, bool savesEachPart);
    bool IsActive() const { return !m_strPath.isEmpty(); }
    const QString& Path() const { return m_strPath; }
    // What the operator is told when a part is refused because the record cannot be written:
    // neither beside the document nor in the program's folder, and what to do.
    QString CannotWriteText() const;
    // Before anything of the part reaches the board. False when the record cannot be written:
    // the part must not be sent. The record numbers the part (CPartTexts::Recorded): the run
    // names it by that number when the board marked it or the run took it back, so that what
    // the run counts and what the record names cannot fall out of step.
    bool Sent(CPartTexts& part, const QString& values);
    // The part numbered so was marked whole. False when the record could not note it: it then
    // names the part as not known marked, and the next part is sent only when the record is
    // written whole again. A number the record does not name as sent is passed over.
    bool Marked(quint64 part);
    // The oldest part sent that the record does not know marked (0: none).
    quint64 OldestSent() const { return m_pending.empty() ? 0 : m_pending.front().part; }
    // The run took back the values of the parts numbered so: the record no longer names them.
    // Any other part sent and not known marked stays named.
    void GaveBack(const std::vector<quint64>& parts);
    // The run settled its parts: the record takes the texts as the run left them and stays
    // until a save of the document holds them (with "Save after each part", the save the run
    // left on disk may already); a run that wrote no part leaves none.
    void End();
    // The document is about to be saved to path with data: known before the file holds it, so
    // that a death between the two finds a file the record knows.
    void Saving(const QString& path, const QByteArray& data);
    // A save wrote the file now (gf_JobFileId) over was: where was is the run's job's file, now is.
    void FollowFile(const QString& was, const QString& now);

    // Reads a record; false when there is none or it is not one of ours. Without withCopy the
    // document's copy is not read: copy stays empty and diskHash is as written.
    static bool Read(const QString& path, Left& out, bool withCopy = true);
    // Whether path stands as something else than a plain file (a FIFO, a folder ...), which
    // the record neither reads nor writes.
    static bool IsNoPlainFile(const QString& path);
    // The disk the records write to (nullptr: the file system); the one before is returned.
    static CRunRecordDisk* SetDisk(CRunRecordDisk* disk);
    // The disk the records and the state folder's stores (RunRecordStore.h) write to now.
    static CRunRecordDisk* Disk();

private:
    bool Put(const QByteArray& entry);
    bool Append(const QByteArray& entry);
    bool Rewrite();
    bool WriteFirst();
    QByteArray Whole(qint64& head) const;
    void CloseFile();
    void Reset();

    QString m_strPath;
    QString m_strFallback;
    // The folder the record stands in beside the document (or its export file).
    QString m_strFolder;
    QString m_strDocPath;
    // The document's file as the kernel knows it (device and inode), which a rename keeps.
    QString m_strDocId;
    // The file was opened or saved here, and is gone from its path as the run begins (renamed).
    bool m_bJobMoved = false;
    qint64 m_nBegan = 0;
    int m_nUnit = 0;
    // The document a run records on: a record it keeps until saved is this run's once written.
    CFennix* m_pDoc = nullptr;
    bool m_bSavesEachPart = false;
    int m_fd = -1;
    // The kernel's lock on the record while the run writes it: a live run's record is no one's
    // to take (gf_LockFile).
    int m_nLock = 0;
    // The run made a file at m_strPath, which End removes.
    bool m_bMade = false;
    // The file may end in an entry cut short, or misses a part marked: only a whole rewrite
    // writes to it again.
    bool m_bStale = false;
    qint64 m_nSize = 0;
    // The entries of the parts sent and not yet marked, by their numbers, in the order sent:
    // what a rewrite keeps.
    struct Pending
    {
        quint64 part = 0;
        QByteArray entry;
    };
    std::deque<Pending> m_pending;
    quint64 m_nLastPart = 0;
    qint64 m_nPendingBytes = 0;
    // The entry of the last part marked: the texts go on after it when none is pending.
    QByteArray m_lastMarked;
    // The document as the run began (empty: the file m_diskHash names), until its own file
    // beside the record holds it; that file's name, size and CRC-32; the file's content then,
    // and each part save's since.
    QByteArray m_copy;
    QString m_strCopyName;
    // The run's key, which its record names: what another program writes at the same place later
    // is not this run's.
    QByteArray m_key;
    qint64 m_nCopySize = 0;
    quint32 m_nCopyCrc = 0;
    QByteArray m_diskHash;
    std::vector<QByteArray> m_savedHashes;
    std::vector<QByteArray> m_carriedHashes;
    // The entries of the parts that first sent a text, and the values carried from records
    // the document refused: they stay for the run's life.
    std::vector<QByteArray> m_firsts;
    QStringList m_refused;
    // The bytes of the entries that stand before the parts: the run, its copy, the saves.
    qint64 m_nHeadBytes = 0;
    // Where the document's texts stand, found once as the run begins.
    std::map<const CEntity*, std::vector<int>> m_places;
    // The texts the record names, by their places in the copy.
    std::vector<std::pair<std::vector<int>, CEntity*>> m_texts;
};

// What the operator reads of parts the board cannot tell about: their values stay used. first
// and last are the values of the first and the last of them.
QString gf_CannotTellNote(const QString& first, const QString& last);

// doc (the registered document) was just opened from docPath, or the program starts with it
// empty (docPath empty): a record of a run the program did not finish that knows that file
// (by its content: however its path is spelt, a copy, a renamed or moved file) brings the job
// back as the run had it: the record's copy with every running value past every part sent
// (in the program's unit), marked modified, the save question naming the values of the parts
// in flight. Their values are listed in the export files the copy names (a value listed
// already stays listed once); nothing else on disk changes. Where the record names docPath but
// not the content it has now (saved since elsewhere), chooses is asked whether to take the job
// as the run had it; otherwise (or with no chooser) the file stays as opened and every value the
// run may have used is refused (gf_LeftRunRefuses). The record stays until a save of the job's
// own file holds its values. Returns what the operator is told (empty: nothing was left).
QString gf_SettleLeftRun(CFennix* doc, const QString& docPath,
                         const std::function<bool(const QString& question)>& chooses = nullptr);
// The operator saves doc to path now: whether the document's file stands there still (a file
// renamed away, or put over by another, is not written by this save) is known before.
void gf_LeftRunsSaving(CFennix* doc, const QString& path);
// Where the file this program last opened or saved at docPath stands, gone from there, as saves
// of any program (noted beside it) wrote it anew and it was then renamed in its folder; empty:
// not found, or something stands at docPath.
QString gf_SavedOnFile(const QString& docPath);
// doc's file, opened from or saved to from, was renamed to: the job and its records go with it.
void gf_LeftRunsFollow(CFennix* doc, const QString& from, const QString& to);
// doc was saved to docPath: a record doc took in, or of a run on doc, goes when docPath is the
// record's job's own file (or it renamed) and, read back, holds every text the record names as
// doc has it.
void gf_LeftRunsSaved(CFennix* doc, const QString& docPath);
// doc was saved to path with data after a part or at a reset of the count: what it refused that
// no run's record carries yet, and what runs on the files it came from used, are noted for that
// file's content, which carries them (gf_LeftRunsSaved does this for the operator's saves).
// movedId: the file that stood at path when the document was opened from it or saved to it
// last (gf_NotedFileId) where none stood there as this save began (renamed away); empty else.
// savedOver: the file the save wrote over, as it stood (gf_JobFileId; empty: none).
void gf_LeftRunsNoteSaved(CFennix* doc, const QString& path, const QByteArray& data, const QString& movedId,
                          const QString& savedOver);
// doc is about to be saved to path with data (savedOver: the file there now, gf_JobFileId), after a part
// or at a reset of the count (partSave), or otherwise: the notes of what it refused that such a
// save leaves stand for that content before the file holds it, so that a death between the two
// loses none of them. Where the file at path holds what doc was opened from or saved as, the
// notes written since that file was made settle on doc first (refused, told at the next run's
// start).
void gf_LeftRunsNoting(CFennix* doc, const QString& path, const QByteArray& data, const QString& savedOver,
                       bool partSave);
// doc's picked objects were saved to path with data (savedOver: the file there before, gf_JobFileId):
// where path is a file doc was opened from or saved to, the job's file had that content, which
// the next run on doc carries as one its file held before it (a hard link may keep it).
void gf_LeftRunsPickSaved(CFennix* doc, const QString& path, const QByteArray& data, const QString& savedOver);
// A record left beside or for a document at its unit: the unit the program has the copy
// converted to (as opening a file of another unit does). Set by the program; none: as written.
void gf_SetLeftRunUnitChange(const std::function<void(CFennix* doc, int unit)>& change);
// The program ends: what it knew of its autosave and of what it told goes with it, so that a
// program started in the same process knows none of it.
void gf_LeftRunsProgramEnds();
// The program starts with no document: the newest record of a run it did not finish that the
// state folder keeps or names, whose job can come back. docPath gets its document's file, and
// fromFile whether that file is of content the record knows (then opening it brings the job
// back); false when there is none.
bool gf_FindLeftJob(QString& docPath, bool& fromFile);
// That job brought back into doc (the registered document) from the record's copy, as
// gf_SettleLeftRun does; docPath keeps the file the job is saved to (empty: none known, or one
// saved since by another). What the operator is told.
QString gf_BringBackLeftJob(CFennix* doc, QString& docPath);
// The program autosaved doc to path just now: a run that begins on doc as it is then knows that
// file's content as its job's, so that the file, opened after a death, brings the job back as
// the run had it. The file is its job as it stood now: what the job's runs use from now on, in
// any program, and what another program's runs used past doc on the job's file already, stay
// used where a file of its content is opened.
void gf_LeftRunsAutoSaved(const CFennix* doc, const QString& path);
// The autosave of doc to path with data is about to be written: the note that names its job goes
// first. False when it cannot be written: a file of that content would be no job's autosave.
bool gf_LeftRunsAutosaving(const CFennix* doc, const QString& path, const QByteArray& data);
// Whether doc stands on its job's autosave at path: any save of it there writes the job as it
// stands, an autosave too.
bool gf_LeftRunsOnAutosave(const CFennix* doc, const QString& path);
// A document is about to be saved to path with data: a run recording on it learns first.
void gf_RunRecordSaving(const QString& path, const QByteArray& data);
// doc is opened anew or made new: what settles left on it goes (gf_SettleLeftRun does this).
void gf_ForgetLeftRuns(const CFennix* doc);
// value was named used by a settle on doc and no text of doc was stepped past it: no part of
// doc marks it.
bool gf_LeftRunRefuses(const CFennix* doc, const QString& value);
// The file at docPath, changed on disk since doc was opened or saved, has its texts past values
// doc's stand at (another program's runs used them): those values as the operator reads them
// (A "SN1001" to "SN1004"; empty: none). Once named they stay used for the job: the file's
// content as it stands is noted, so that the job opened again from it, or from a copy of it made
// since, refuses them, whatever becomes of doc. With refuse they stay used in doc too: no part of
// doc marks them, and a save of doc leaves them noted for its file as refused values are.
// values: those values (may be null).
QString gf_ValuesPassedOnFile(CFennix* doc, const QString& docPath, bool refuse, QStringList* values = nullptr);
// doc's file, opened from or saved to docPath, is gone from there (renamed, or put over, where
// this program did not follow it): ended runs of that job in any program may have used values doc
// stands at still. Those stay used in doc and in what it saves, told once: what the operator is
// told (empty: none).
QString gf_ValuesWentOnFromGoneFile(CFennix* doc, const QString& docPath);
// What the operator reads after "… is already marked!" when value is one that doc refuses so:
// why, and what to do (empty: value is not refused so).
QString gf_RefusedValueNote(const CFennix* doc, const QString& value);
