#pragma once

// The record on disk of the parts a run handed to the board. A board goes on through its list
// when the program dies, so what the board may mark must be known to the next start: each part
// is written here as sent before any of its values reaches the board, and as marked once the
// board has marked it whole. A run that ends in an orderly way settles its parts itself and the
// record goes; a record left behind names parts the program never settled, which the next start
// settles as a lost board's (gf_SettleLeftRun): their values stay used, the export files list
// them, the texts go on after them.
//
// The file stands beside the document ("job.tlx" keeps "job.tlx.run"), or, for a document
// without a path, beside the first export file of its texts; where that folder takes no file,
// in the program's own state folder under a name made from that file. It names the document by
// its file (whole, links resolved, and its device and inode), the program's unit then, and each
// text by its place and as it stood, so that a settle finds the text by what it is and names its
// place in the unit the program has at the settle. Little-endian: a magic and a
// version, then entries, each a record (tag, length, body) followed by the CRC-32 of the record.
// The reader bounds every length by what is left and takes the entries up to the first that is
// damaged or cut: a death while an entry was written loses that entry only. The writer holds the
// file to the one bound the reader takes, and every write is checked: a write that fails is cut
// off the file or the record is written again whole, so no entry ever follows a cut one; a part
// the record cannot take is not sent. What is not a plain file is neither read nor written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class CEntity;
class CFennix;
class CPartTexts;

// Where the record's bytes go. The program writes to the file system; a test puts in one that
// fails as a full disk, or a folder that takes no new file, does.
class CRunRecordDisk
{
public:
    virtual ~CRunRecordDisk() = default;
    // As write(2): the bytes taken (fewer when the disk fills), or -1.
    virtual qint64 Write(int fd, const char* data, qint64 size);
    // The whole file written beside path and renamed over it; false leaves path as it was.
    virtual bool Save(const QString& path, const QByteArray& data);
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
        QString docPath;          // whole, links resolved
        QString docId;            // the file's device and inode then (empty: not known)
        int unit = -1;            // the program's unit the run wrote places in (-1: not known)
        bool savesEachPart = false;
        std::vector<Part> parts;
        Part lastMarked;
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
    // cannot be made. Nothing is written before its first part.
    void Begin(const QString& path, const QString& docPath, bool savesEachPart, const QString& fallback = QString());
    // A run begins on doc (docPath its file, empty for none): the run the program did not
    // finish on it is settled first (gf_SettleLeftRun), then this one records where PathFor
    // says. What the operator is told of the run left (empty: nothing).
    QString SettleAndBegin(CFennix* doc, const QString& docPath, bool savesEachPart);
    bool IsActive() const { return !m_strPath.isEmpty(); }
    const QString& Path() const { return m_strPath; }
    // What the operator is told when a part is refused because the record cannot be written:
    // neither beside the document nor in the program's folder, and what to do.
    QString CannotWriteText() const;
    // Before anything of the part reaches the board. False when the record cannot be written:
    // the part must not be sent.
    bool Sent(const CPartTexts& part, const QString& values);
    // The oldest part sent and not yet marked was marked whole. False when the record could
    // not note it: it then names the part as not known marked, and the next part is sent only
    // when the record is written whole again.
    bool Marked();
    // The run settled its parts: the record goes, whatever became of its file.
    void End();

    // Reads a record; false when there is none or it is not one of ours.
    static bool Read(const QString& path, Left& out);
    // Whether path stands as something else than a plain file (a FIFO, a folder ...), which
    // the record neither reads nor writes.
    static bool IsNoPlainFile(const QString& path);
    // The disk the records write to (nullptr: the file system); the one before is returned.
    static CRunRecordDisk* SetDisk(CRunRecordDisk* disk);

private:
    bool Put(const QByteArray& entry);
    bool Append(const QByteArray& entry);
    bool Rewrite();
    void CloseFile();

    QString m_strPath;
    QString m_strFallback;
    // The folder the record stands in beside the document (or its export file).
    QString m_strFolder;
    QString m_strDocPath;
    int m_nUnit = 0;
    // The document a run records on: a record it keeps until saved is this run's once written.
    CFennix* m_pDoc = nullptr;
    bool m_bSavesEachPart = false;
    int m_fd = -1;
    // The run made a file at m_strPath, which End removes.
    bool m_bMade = false;
    // The file may end in an entry cut short, or misses a part marked: only a whole rewrite
    // writes to it again.
    bool m_bStale = false;
    qint64 m_nSize = 0;
    // The entries of the parts sent and not yet marked: what a rewrite keeps.
    std::deque<QByteArray> m_pending;
    qint64 m_nPendingBytes = 0;
    // The entry of the last part marked: the texts go on after it when none is pending.
    QByteArray m_lastMarked;
};

// What the operator reads of parts the board cannot tell about: their values stay used. first
// and last are the values of the first and the last of them.
QString gf_CannotTellNote(const QString& first, const QString& last);

// The runs the program did not finish on doc (docPath its file, empty for none), found where
// CRunRecord::PathFor and StatePathFor say, are settled as a lost board's: the parts they sent
// and did not know marked keep their values used, and their values are listed in the export
// files (a value listed already stays listed once). Only on the document the record was made on
// (the same file, however its path is spelt, or moved with the record beside it), each text it
// recorded is found by what it is, wherever it stands now, and steps on after the last part
// sent, marked or not: its running values only, nothing else of it changes. The values of a
// text not found stay used: doc refuses them (gf_LeftRunRefuses).
// With "Save after each part" doc is saved to docPath (doc must be the registered document) and
// the record goes; else doc is marked modified, the save question names the values, and the
// record stays until doc is saved (gf_LeftRunsSaved). A record of another document goes.
// Returns what the operator is told (empty: nothing was left).
QString gf_SettleLeftRun(CFennix* doc, const QString& docPath);
// doc was saved to docPath: the records settled into it that name that file go.
void gf_LeftRunsSaved(CFennix* doc, const QString& docPath);
// doc is opened anew or made new: what settles left on it goes (gf_SettleLeftRun does this).
void gf_ForgetLeftRuns(const CFennix* doc);
// value was named used by a settle on doc and no text of doc was stepped past it: no part of
// doc marks it.
bool gf_LeftRunRefuses(const CFennix* doc, const QString& value);
