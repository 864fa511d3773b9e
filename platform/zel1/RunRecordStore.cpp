#include "platform/zel1/RunRecordStore.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/zel1/JobIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace runstore {

// Opens path without waiting on what is no plain file (a FIFO waits for its other end); -1
// when it cannot be opened or is no plain file. Never through a link: a record written there
// would cut the file it names, or make one. A missing file is made new (a link put there
// meanwhile fails the open).
int OpenPlainFile(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), (flags & ~O_CREAT) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && (flags & O_CREAT))
        fd = ::open(name.constData(), flags | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd < 0 || (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, flags & O_APPEND) == 0))
        return fd;
    ::close(fd);
    return -1;
}

// The file at path as OpenPlainFile opens it, read up to bound bytes (and one more, which tells
// a longer one); false when it cannot be opened.
bool ReadPlainFile(const QString& path, qint64 bound, QByteArray& data)
{
    const int fd = OpenPlainFile(path, O_RDONLY);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    data = gf_ReadBounded(f, bound);
    return true;
}

// data at the end of the file open at fd (oldSize long), through the disk the records write to:
// whole, or the file ends as it did.
bool AppendWhole(int fd, const QByteArray& data, qint64 oldSize)
{
    return gf_AppendWhole(fd, data, oldSize, [](int to, const char* bytes, qint64 size) { return CRunRecord::Disk()->Write(to, bytes, size); });
}

// data as the whole of a new file at path, through the disk the records write to; false (and no
// file) when the disk does not take it all.
bool WriteNewFile(const QString& path, const QByteArray& data)
{
    const int fd = OpenPlainFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    qint64 done = 0;
    for (qint64 n = 0; done < data.size(); done += n)
        if ((n = CRunRecord::Disk()->Write(fd, data.constData() + done, data.size() - done)) <= 0)
            break;
    ::close(fd);
    if (done == data.size())
        return true;
    CRunRecord::Disk()->Remove(path);
    return false;
}

// Folders that take a file at every part save are pruned at one write in PRUNE_EVERY, and at a
// program's first, so that programs that write few each still keep them bounded.
bool PruneNow(int& written)
{
    const bool now = written == 0;
    written = (written + 1) % PRUNE_EVERY;
    return now;
}

// This program's saves write a new file in the place of the one saved over: which file
// followed which, by their identities (gf_JobFileId), so that a record naming the job's file as
// another program's run knew it knows it after those saves and wherever it is renamed. Noted by
// the file made: each file follows one, while one file may be followed by several (a save
// through each name of a hard link), so the files a job's saves made form a tree. Notes of
// earlier programs went by the file saved over ("follows"), one successor each; they are still
// read.
QString FollowsDir()
{
    return QDir(StateDir()).filePath(QStringLiteral("follows"));
}

QString ParentsDir(const QString& followsDir)
{
    return QDir::cleanPath(QDir(followsDir).filePath(QStringLiteral("../parents")));
}

QString FollowName(const QString& id)
{
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Whether text is hex digits as the stores write them (lowercase), a whole number of bytes.
bool IsHexName(QStringView text)
{
    return !text.isEmpty() && text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// Whether name is one FollowName gives: the folder of notes beside a job is anyone's who can
// write there, and only its notes are pruned.
bool IsFollowName(const QString& name)
{
    return name.size() == 40 && IsHexName(name);
}

// The folders of those notes for files of the folders given: the program's own, and one shared
// in each folder, where the programs of other users note their saves too.
QStringList FollowsDirs(const QStringList& folders)
{
    QStringList dirs{FollowsDir()};
    // Each path's form read once: a run's start weighs every job's notes through here.
    QString own;
    for (const QString& folder : folders)
        if (const QString shared = SharedEndedDir(folder); !shared.isEmpty()) {
            const QString at = gf_JobPath(QDir(shared).filePath(QStringLiteral("follows")));
            if (dirs.contains(at))
                continue;
            if (own.isEmpty())
                own = gf_JobPath(dirs.front());
            if (at != own)
                dirs << at;
        }
    return dirs;
}

void NoteFollows(const QString& was, const QString& now, const QString& folder)
{
    if (was.isEmpty() || now.isEmpty() || was == now)
        return;
    // Every part save writes one: the folders are listed to drop the oldest only now and then.
    static int written = 0;
    const bool prune = PruneNow(written);
    for (const QString& at : FollowsDirs({folder})) {
        const QDir dir(at);
        if (!QDir().mkpath(dir.path()))
            continue;
        const QDir parents(ParentsDir(at));
        if (!QDir().mkpath(parents.path()))
            continue;
        CRunRecord::Disk()->Save(parents.filePath(FollowName(now)), was.toUtf8());
        if (!prune)
            continue;
        gf_KeepNewestFiles(parents.path(), MAX_FOLLOWS, IsFollowName);
    }
}

// The identity a note of follows at path holds (empty: none, or no note of ours): opened as the
// records are, for anyone who can write the job's folder can put a FIFO or a link there.
QString ReadFollowNote(const QString& path)
{
    QByteArray data;
    if (!ReadPlainFile(path, MAX_FOLLOW_BYTES, data) || data.size() > MAX_FOLLOW_BYTES)
        return QString();
    return QString::fromUtf8(data);
}

QString Parent(const QString& id, const QStringList& dirs)
{
    for (const QString& at : dirs)
        if (const QString parent = ReadFollowNote(QDir(ParentsDir(at)).filePath(FollowName(id))); !parent.isEmpty())
            return parent;
    return QString();
}

QStringList Ancestors(QString id, const QStringList& dirs)
{
    QStringList line;
    for (int step = 0; step < 64 && !id.isEmpty() && !line.contains(id); ++step) {
        line << id;
        id = Parent(id, dirs);
    }
    return line;
}

// The file a save wrote in place of the one known as was (empty: none noted in dirs).
QString NextFollow(const QString& was, const QStringList& dirs)
{
    for (const QString& at : dirs)
        if (const QString next = ReadFollowNote(QDir(at).filePath(FollowName(was))); !next.isEmpty())
            return next;
    return QString();
}

// Whether the forward notes of earlier programs lead from was to id.
bool ForwardReaches(QString was, const QString& id, const QStringList& dirs)
{
    for (int step = 0; step < 64 && !was.isEmpty(); ++step) {
        if (gf_IsSameFile(was, id))
            return true;
        was = NextFollow(was, dirs);
    }
    return false;
}

// Whether the file known as id is the one known as was, or what saves made of it (this
// program's, or any noted in the folders given).
bool Follows(const QString& id, QString was, const QStringList& folders)
{
    return FollowsIn(id, was, FollowsDirs(folders));
}

bool FollowsIn(const QString& id, const QString& was, const QStringList& dirs)
{
    if (!id.isEmpty() && Ancestors(id, dirs).contains(was))
        return true;
    return ForwardReaches(was, id, dirs);
}

bool OfOneFile(const QString& a, const QString& b, const QStringList& folders)
{
    return OfOneFileIn(a, b, FollowsDirs(folders));
}

bool OfOneFileIn(const QString& a, const QString& b, const QStringList& dirs)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Each line back holds its own file: one that followed the other, or both that followed one
    // file, share a file.
    const QStringList up = Ancestors(a, dirs);
    const QStringList other = Ancestors(b, dirs);
    if (std::any_of(up.begin(), up.end(), [&other](const QString& id) { return other.contains(id); }))
        return true;
    return ForwardReaches(b, a, dirs) || ForwardReaches(a, b, dirs);
}

QString& StateFolder()
{
    static QString folder;
    return folder;
}

// The records' own folder: where every program of the user finds them, whatever home it runs
// under; where that cannot be, the home's.
QString DefaultStateDir()
{
    const QString user = gf_UserStateFolder();
    if (!user.isEmpty())
        return user + QStringLiteral("/runs");
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/runs");
}

// The state folder as the program uses it.
QString StateDir()
{
    QString folder = StateFolder();
    if (folder.isEmpty())
        folder = DefaultStateDir();
    return folder;
}

// The note in the state folder of where a record beside a document stands.
QString PointerFor(const QString& recordPath)
{
    const QByteArray hash = QCryptographicHash::hash(gf_JobPath(recordPath).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(StateDir()).filePath(QString::fromLatin1(hash) + QStringLiteral(".where"));
}

// Records that are done with but could not be removed (a folder that takes no change since),
// by their runs' keys, kept in the state folder: no program offers them again. Bounded: the
// oldest go first, long after any such record matters.

QString RetiredDir()
{
    return QDir(StateDir()).filePath(QStringLiteral("retired-keys"));
}

QSet<QByteArray> RetiredKeys()
{
    QSet<QByteArray> keys;
    const QDir dir(RetiredDir());
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QByteArray key = QByteArray::fromHex(name.toLatin1());
        if (key.size() == RUN_KEY_BYTES && key.toHex() == name.toLatin1())
            keys.insert(key);
    }
    // Earlier programs kept them in one list.
    QByteArray data;
    if (ReadPlainFile(QDir(StateDir()).filePath(QStringLiteral("retired")), MAX_RETIRED_BYTES * 2, data))
        for (qsizetype at = 0; at + RUN_KEY_BYTES <= data.size(); at += RUN_KEY_BYTES)
            keys.insert(data.mid(at, RUN_KEY_BYTES));
    return keys;
}

void Retire(const QByteArray& key)
{
    const QDir dir(RetiredDir());
    if (key.size() != RUN_KEY_BYTES || !QDir().mkpath(dir.path()))
        return;
    static int written = 0;
    const bool prune = PruneNow(written);
    CRunRecord::Disk()->Save(dir.filePath(QString::fromLatin1(key.toHex())), key);
    if (prune)
        gf_KeepNewestFiles(dir.path(), MAX_RETIRED);
}

// When the kernel made the file at path (its change time where the file system does not say),
// in ns since the epoch; -1 when not known.
qint64 BornNs(const QString& path)
{
    struct statx stx {};
    if (path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BTIME | STATX_CTIME, &stx) != 0)
        return -1;
    const struct statx_timestamp& t = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime;
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The clock file times are taken from: it ticks coarsely, so files made within one tick are
// made at one time.
qint64 FileClockNs()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString EndedDir()
{
    return QDir(StateDir()).filePath(QStringLiteral("ended"));
}

// A record goes: what its runs used is noted by each content of the job's file it knows, for a
// copy of that file made while those values were not saved in it, which carries them
// (EndedNotes). The note's file is made as the record goes: when the kernel made it is the end.
// The note of used values for the file of content hash, once: the first is the one kept. The
// note's file is made now: when the kernel made it is the note's end.
// Where notes are shared beside the files of folder, for programs of other users too.
QString SharedEndedDir(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral(".tlxused"));
}

// The note's folders for a file of the folder beside: the program's own, and the one shared there.
QStringList EndedDirs(const QString& beside)
{
    QStringList dirs{EndedDir()};
    if (const QString shared = SharedEndedDir(beside); !shared.isEmpty() && gf_JobPath(shared) != gf_JobPath(dirs.front()))
        dirs << shared;
    return dirs;
}

bool IsNoteName(const QString& name, const QByteArray& hash)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0 || !IsHexName(QStringView(name).left(dot)) || !IsHexName(QStringView(name).mid(dot + 1)))
        return false;
    return hash.isEmpty() || QStringView(name).left(dot) == QLatin1String(hash.toHex());
}

// Keeps the notes of the newest records in a folder of notes ("<content>.<record key>"): a
// record's notes go together, so one run with many part saves pushes out no other job's, and
// the folder holds at most MAX_ENDED_FILES of them. A record keeps its newest MAX_ENDED_NOTES,
// as a record that goes notes no more contents than that: a run of endless part saves is one
// record among the others, never the folder's only one.
void KeepNewestRecordsNotes(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    if (names.size() <= MAX_ENDED_NOTES)
        return;
    using Dated = std::pair<qint64, QString>;
    struct Record { qint64 newest = 0; std::vector<Dated> notes; };
    QHash<QString, Record> records;
    for (const QString& name : names) {
        if (!IsNoteName(name))
            continue;
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        Record& r = records[name.section(QLatin1Char('.'), 1)];
        const qint64 made = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        r.newest = std::max(r.newest, made);
        r.notes.emplace_back(made, path);
    }
    std::vector<Record*> newestFirst;
    for (Record& r : records) {
        if (r.notes.size() > size_t(MAX_ENDED_NOTES)) {
            const auto cut = r.notes.end() - MAX_ENDED_NOTES;
            std::nth_element(r.notes.begin(), cut, r.notes.end());
            for (auto it = r.notes.begin(); it != cut; ++it)
                CRunRecord::Disk()->Remove(it->second);
            r.notes.erase(r.notes.begin(), cut);
        }
        newestFirst.push_back(&r);
    }
    std::sort(newestFirst.begin(), newestFirst.end(),
              [](const Record* a, const Record* b) { return a->newest > b->newest; });
    qsizetype files = 0;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        files += qsizetype(newestFirst[i]->notes.size());
        if (i < size_t(MAX_ENDED_NOTES) && files <= MAX_ENDED_FILES)
            continue;
        for (const Dated& note : newestFirst[i]->notes)
            CRunRecord::Disk()->Remove(note.second);
    }
}

// beside: the folder of the file whose content it notes, where it is shared as well. The notes
// of many contents (a run's part saves) are written together: on the disk at one sync, each in
// place by a rename, so that their cost does not grow with a sync each. Whether every note stands
// in the state folder, which the program's own next start reads.
bool WriteNotes(const std::vector<QByteArray>& hashes, const std::vector<bool>& open, const runbytes::EndedNote& base,
                const QString& beside)
{
    if (hashes.empty() || base.values.isEmpty())
        return true;
    bool stand = true;
    // Written now, pruned now and then: a run with part saves writes one per file it saved.
    static int written = 0;
    const bool prune = PruneNow(written);
    // The notes differ only in whether a copy may carry them: their bytes are made once.
    QByteArray bytes[2];
    for (const bool isOpen : {false, true}) {
        runbytes::EndedNote note = base;
        note.open = isOpen;
        bytes[isOpen ? 1 : 0] = runbytes::NoteBytes(note);
    }
    qint64 made = -1;
    for (const QString& at : EndedDirs(beside)) {
        const QDir dir(at);
        const bool own = at == EndedDir();
        if (!QDir().mkpath(dir.path())) {
            stand = stand && !own;
            continue;
        }
        std::vector<std::pair<QString, QString>> staged;   // written beside, then its place
        for (size_t i = 0; i < hashes.size(); ++i) {
            if (hashes[i].isEmpty())
                continue;
            const QString path = dir.filePath(QString::fromLatin1(hashes[i].toHex()) + QLatin1Char('.')
                                              + QString::fromLatin1(base.key.toHex()));
            // A content noted twice (a part save of the content the run began on) is one note.
            // Its first note stays, opened where the later one says a copy carries them (a
            // document that refused them saved these very bytes).
            if (std::any_of(staged.begin(), staged.end(), [&path](const auto& s) { return s.second == path; }))
                continue;
            QByteArray reopened;
            if (QFileInfo::exists(path)) {
                runbytes::EndedNote first;
                if (!open[i] || !ReadNote(path, first) || first.open)
                    continue;
                first.open = true;
                reopened = runbytes::NoteBytes(first);
            }
            const QByteArray& data = reopened.isEmpty() ? bytes[open[i] ? 1 : 0] : reopened;
            const QString temp = path + QStringLiteral(".new");
            if (!WriteNewFile(temp, data)) {
                stand = stand && !own;
                continue;
            }
            staged.emplace_back(temp, path);
        }
        if (staged.empty())
            continue;
        // One sync puts every note's bytes on the disk before any takes its place.
        const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        for (const auto& [temp, path] : staged) {
            if (!synced || !CRunRecord::Disk()->Rename(temp, path)) {
                CRunRecord::Disk()->Remove(temp);
                stand = stand && !own;
                continue;
            }
            made = std::max(made, BornNs(path));
        }
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        if (prune || staged.size() > 1)
            KeepNewestRecordsNotes(dir.path());
    }
    // What is made from now on is made after the notes: the file clock ticks past them first.
    for (int i = 0; i < 100 && made >= 0 && FileClockNs() <= made; ++i)
        QThread::usleep(500);
    return stand;
}

void WriteNote(const QByteArray& hash, const runbytes::EndedNote& note, const QString& beside)
{
    WriteNotes({hash}, {note.open}, note, beside);
}

bool ReadNote(const QString& path, runbytes::EndedNote& note)
{
    QByteArray data;
    return IsNoteName(QFileInfo(path).fileName()) && ReadPlainFile(path, MAX_RECORD_BYTES, data)
           && runbytes::ReadNoteBytes(data, note);
}

QString AutosavedDir()
{
    return QDir(StateDir()).filePath(QStringLiteral("autosaved"));
}

bool ReadAutosaved(const QByteArray& hash, Autosaved& out)
{
    QByteArray data;
    if (hash.isEmpty() || !ReadPlainFile(QDir(AutosavedDir()).filePath(QString::fromLatin1(hash.toHex())), 65536, data))
        return false;
    QList<QByteArray> lines = data.split('\n');
    // A note that says its form first holds the job's file percent-encoded: a name may hold a
    // line break. Earlier programs' notes hold it as it is.
    const bool encoded = !lines.isEmpty() && lines.front() == AUTOSAVED_FORM;
    if (encoded)
        lines.removeFirst();
    bool ok = false;
    if (lines.size() < 4 || (out.made = lines[2].toLongLong(&ok), !ok) || lines[0].isEmpty())
        return false;
    out.job = QString::fromUtf8(encoded ? QByteArray::fromPercentEncoding(lines[0]) : lines[0]);
    out.jobId = QString::fromUtf8(lines[1]);
    for (const QByteArray& key : lines[3].split(','))
        if (!key.isEmpty())
            out.held.insert(QByteArray::fromHex(key));
    return true;
}

bool WriteAutosaved(const QByteArray& hash, const Autosaved& note)
{
    QByteArrayList held;
    for (const QByteArray& key : note.held)
        held << key.toHex();
    const QByteArray data = AUTOSAVED_FORM + '\n' + note.job.toUtf8().toPercentEncoding("/") + '\n' + note.jobId.toUtf8() + '\n' + QByteArray::number(note.made)
                            + '\n' + held.join(',') + '\n';
    const QString dir = AutosavedDir();
    if (hash.isEmpty() || !QDir().mkpath(dir)
        || !CRunRecord::Disk()->Save(QDir(dir).filePath(QString::fromLatin1(hash.toHex())), data))
        return false;
    gf_KeepNewestFiles(dir, MAX_AUTOSAVED);
    return true;
}

} // namespace runstore

bool gf_SavesFollow(const QString& id, const QString& was, const QStringList& folders)
{
    return runstore::Follows(id, was, folders);
}

bool gf_OfOneFile(const QString& a, const QString& b, const QStringList& folders)
{
    return runstore::OfOneFile(a, b, folders);
}
