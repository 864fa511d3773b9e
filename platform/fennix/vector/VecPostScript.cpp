#include "platform/fennix/vector/VecPostScript.h"

#include "platform/fennix/vector/VecBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Between two looks at the builder's budget and Cancel while the interpreter runs.
constexpr int WAIT_STEP_MS = 40;
// What the program prints when an error stops it: the error's name and the word it met.
const char* const STOPPED_MARK = "%%[stopped ";

// A PostScript string of text: its brackets and backslashes escaped.
QByteArray PsString(const QString& text)
{
    QByteArray s = text.toUtf8();
    s.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return '(' + s + ')';
}

// The interpreter's resolution: fine enough that the PDF keeps the coordinates to a hundredth
// of a point.
constexpr int PS_RESOLUTION = 7200;

// The program around the document. The page the program asks for with setpagedevice is kept
// aside, never given to the device: its size, turn (/Orientation), offset, margins and
// resolution make the matrix its default page would have, which the run's Install sets on our
// page, from our origin. So art lands where the interpreter's own default page paints it,
// whatever the program asks, and the device's page and origin stay ours. currentpagedevice
// tells the program its own page, so that art laid out by the page's size lands there too. The error is caught so
// that what was drawn before it stays.
const char* const WRAPPER = R"(%!PS
/tolvex.page 16 dict dup begin
  /PageSize [612 792] def
  mark {
    statusdict /.pagetypeprocs get systemdict /DEFAULTPAPERSIZE get get
    dup 0 get exch 1 get 2 array astore
    dup 0 get 0 gt 1 index 1 get 0 gt and { /PageSize exch def } { pop } ifelse
  } stopped pop cleartomark
  /Orientation 0 def /PageOffset [0 0] def /Margins [0 0] def /HWResolution [720 720] def
  /Install currentpagedevice /Install get def
  /Pair { dup type dup /arraytype eq exch /packedarraytype eq or { length 2 eq } { pop false } ifelse } bind def
  /Keep <<
    /PageSize { dup Pair { /PageSize exch def } { pop } ifelse }
    /PageOffset { dup Pair { /PageOffset exch def } { pop } ifelse }
    /Margins { dup Pair { /Margins exch def } { pop } ifelse }
    /HWResolution { dup Pair { /HWResolution exch def } { pop } ifelse }
    /Orientation { dup type /integertype eq { 4 mod 4 add 4 mod } { pop 0 } ifelse /Orientation exch def }
    /Install { /Install exch def }
  >> def
  /Turn {
    mark {
      PageSize aload pop /H exch def /W exch def
      [ [1 0 0 1 0 0] [0 1 -1 0 H 0] [-1 0 0 -1 W H] [0 -1 1 0 0 W] ] Orientation get aload pop
      Margins 1 get 72 mul HWResolution 1 get div add PageOffset 1 get add
      exch Margins 0 get 72 mul HWResolution 0 get div add PageOffset 0 get add exch
      6 array astore
    } stopped { cleartomark [1 0 0 1 0 0] } { exch pop } ifelse
  } bind def
end def
/tolvex.setpagedevice /setpagedevice load def
/setpagedevice {
  dup type /dicttype eq {
    //tolvex.page begin
      dup length 2 add dict exch {
        Keep 2 index known { Keep 3 -1 roll get exec } { 2 index 3 1 roll put } ifelse
      } forall
      dup /PageOffset [@ORIGIN@ @ORIGIN@] put
      dup /Install [ @BASE@ /setmatrix cvx Turn /concat cvx /Install load /exec cvx ] cvx put
    end
  } if
  //tolvex.setpagedevice
} bind def
/tolvex.currentpagedevice /currentpagedevice load def
/currentpagedevice {
  //tolvex.currentpagedevice dup length 6 add dict copy
  //tolvex.page begin
    dup /PageSize PageSize put dup /Orientation Orientation put dup /PageOffset PageOffset put
    dup /Margins Margins put dup /HWResolution HWResolution put dup /Install /Install load put
  end
} bind def
<< >> setpagedevice
@DOCUMENT@ (r) file cvx stopped {
  (@STOPPED@) print $error /errorname get ==only ( ) print $error /command get ==only (]%%\n) print flush
} if
systemdict /showpage get exec
)";

QByteArray Wrapper(const QString& document)
{
    const double scale = PS_RESOLUTION / 72.0;
    const QByteArray origin = QByteArray::number(PS_ORIGIN), shift = QByteArray::number(PS_ORIGIN * scale),
                     s = QByteArray::number(scale);
    return QByteArray(WRAPPER)
        .replace("@ORIGIN@", origin)
        .replace("@BASE@", '[' + s + " 0 0 " + s + ' ' + shift + ' ' + shift + ']')
        .replace("@STOPPED@", STOPPED_MARK)
        .replace("@DOCUMENT@", PsString(document));
}

std::atomic<int> s_nTimeLimitMs = PS_MAX_TIME_MS;
std::atomic<qint64> s_nOutputLimit = PS_MAX_OUTPUT;

// The run folders' names: the owner's process id follows, so that the folders of a program that
// died can be told from those of one that runs.
const QLatin1String RUN_FOLDER("tolvex-ps-");

// The interpreter's run: its arguments, and an environment of nothing but its temporary folder.
// Its files are named from that folder, its working one, so that nothing of the folder's path
// (a % would be a page number's place in OutputFile) is read as anything but a name.
void Prepare(QProcess& p, const QString& gs, const QString& folder, const QString& wrapper, qint64 msLeft,
             qint64 bytesLeft)
{
    p.setProgram(gs);
    // Its own fonts only (no search of the system's), text as outlines, no page turned, the
    // page's size kept whatever the program asks.
    const QString page = QString::number(PS_PAGE);
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                    QStringLiteral("-dNOPLATFONTS"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dNoOutputFonts"),
                    QStringLiteral("-dAutoRotatePages=/None"), QStringLiteral("-r%1").arg(PS_RESOLUTION),
                    QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dDEVICEWIDTHPOINTS=") + page,
                    QStringLiteral("-dDEVICEHEIGHTPOINTS=") + page, QStringLiteral("--permit-file-read=") + folder + '/',
                    QStringLiteral("-sOutputFile=out.pdf"), wrapper});
    // SAFER lets it reach its temporary folder, which it takes from these (else /tmp): the run's
    // own folder, nothing else of the program's environment.
    QProcessEnvironment env;
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        env.insert(QLatin1String(name), folder);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    const pid_t parent = getpid();
    p.setChildProcessModifier([msLeft, bytesLeft, parent] {
        // It ends with the program, however the program ends (even before this line).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const rlimit memory{rlim_t(PS_MAX_MEMORY), rlim_t(PS_MAX_MEMORY)};
        setrlimit(RLIMIT_AS, &memory);
        const rlim_t seconds = rlim_t(msLeft / 1000 + 1);
        const rlimit cpu{seconds, seconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit file{rlim_t(bytesLeft), rlim_t(bytesLeft)};
        setrlimit(RLIMIT_FSIZE, &file);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
}

// The bytes of the files in folder.
qint64 FolderBytes(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// The bytes the process has written so far, by the system's count (0 when it cannot tell).
// Files it deleted count too, where the folder's size would lose them.
qint64 ProcessWrote(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (pid <= 0 || !io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// Adds what the process printed to the tail kept; gives the bytes read.
qint64 KeepTail(QProcess& p, QByteArray& tail)
{
    const QByteArray read = p.readAllStandardOutput();
    tail += read;
    if (tail.size() > PS_KEPT_OUTPUT)
        tail.remove(0, tail.size() - PS_KEPT_OUTPUT);
    return read.size();
}

// What a run's wait saw.
struct Watched
{
    QByteArray said;       // the tail of what it printed
    qint64 written = 0;    // the bytes it wrote
    qint64 ms = 0;         // its time
    bool ended = false;    // the builder's budget or Cancel ended the wait
};

// Waits for the started process to end, reading what it prints as it comes and looking at what
// it writes: what it wrote by the system's count less what it printed (read and let go), or its
// folder's bytes beyond ours, whichever is more. Kills it when the builder's budget or Cancel
// ends the wait, its time is spent or it wrote more than bytesLeft. Each of its files is also
// bounded by what is left, so that what it writes after the last look stays within that.
Watched Watch(QProcess& p, CVecBuilder& b, const QString& folder, qint64 ours, qint64 msLeft, qint64 bytesLeft)
{
    Watched seen;
    qint64 printed = 0;
    const auto look = [&] {
        printed += KeepTail(p, seen.said);
        seen.written = std::max({seen.written, ProcessWrote(p.processId()) - printed, FolderBytes(folder) - ours});
    };
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(WAIT_STEP_MS);
        look();
        seen.ended = !b.Pulse();
        if (seen.ended || seen.written > bytesLeft || clock.elapsed() >= msLeft) {
            p.kill();
            p.waitForFinished(-1);
            break;
        }
    }
    look();
    seen.ms = clock.elapsed();
    return seen;
}

// The error and word of the last stop mark printed, if any.
bool ReadStopped(const QByteArray& tail, VecPsRun& run)
{
    const qsizetype at = tail.lastIndexOf(STOPPED_MARK);
    if (at < 0)
        return false;
    static const QRegularExpression STOPPED(QRegularExpression::escape(QLatin1String(STOPPED_MARK))
                                            + QStringLiteral("/?(\\S+) (.*?)\\]%%"));
    const QRegularExpressionMatch m = STOPPED.match(QString::fromUtf8(tail.mid(at)));
    if (!m.hasMatch())
        return false;
    run.m_strError = m.captured(1);
    QString word = m.captured(2).trimmed();
    if (word.startsWith(QLatin1String("--")) && word.endsWith(QLatin1String("--")) && word.size() > 4)
        word = word.mid(2, word.size() - 4);
    run.m_strWord = word.startsWith('/') ? word.mid(1) : word;
    return true;
}

} // namespace

int CVecPostScript::SetTimeLimit(int ms)
{
    return s_nTimeLimitMs.exchange(ms);
}

int CVecPostScript::TimeLimit()
{
    return s_nTimeLimitMs;
}

QString CVecPostScript::Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

qint64 CVecPostScript::SetOutputLimit(qint64 bytes)
{
    return s_nOutputLimit.exchange(bytes);
}

qint64 CVecPostScript::OutputLimit()
{
    return s_nOutputLimit;
}

void CVecPostScript::SweepLeftRuns()
{
    const QFileInfoList found = QDir(QDir::tempPath()).entryInfoList({RUN_FOLDER + '*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& f : found) {
        bool ok = false;
        const qint64 pid = f.fileName().mid(RUN_FOLDER.size()).section('-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || f.ownerId() != getuid() || f.isSymLink())
            continue;
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;   // its program runs (or may: a process of another user's)
        QDir(f.filePath()).removeRecursively();
    }
}

VecPsRun CVecPostScript::ToPdf(const QByteArray& ps, CVecBuilder& b)
{
    VecPsRun run;
    const QString gs = Program();
    // The run's own folder: private, and removed with all in it after the process has ended.
    QTemporaryDir dir(QDir::tempPath() + '/' + RUN_FOLDER + QString::number(getpid()) + QStringLiteral("-XXXXXX"));
    if (gs.isEmpty() || !dir.isValid()
        || !QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    const qint64 msLeft = TimeLimit() - b.GetProgramTime(), bytesLeft = OutputLimit() - b.GetProgramOutput();
    if (msLeft <= 0 || bytesLeft <= 0)
        return run;
    const QString doc = dir.filePath(QStringLiteral("document.ps")), wrapper = dir.filePath(QStringLiteral("run.ps")),
                  out = dir.filePath(QStringLiteral("out.pdf"));
    QFile d(doc), w(wrapper);
    if (!d.open(QIODevice::WriteOnly) || d.write(ps) != ps.size() || !w.open(QIODevice::WriteOnly)
        || w.write(Wrapper(doc)) < 0) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    d.close();
    w.close();
    const qint64 ours = FolderBytes(dir.path());
    QProcess p;
    Prepare(p, gs, dir.path(), wrapper, msLeft, bytesLeft);
    p.start();
    if (!p.waitForStarted()) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    const Watched seen = Watch(p, b, dir.path(), ours, msLeft, bytesLeft);
    b.AddProgramTime(seen.ms);
    b.AddProgramOutput(seen.written);
    if (seen.ended)
        run.m_nStatus = PSRUN_ENDED;
    if (seen.ended || seen.written > bytesLeft || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return run;
    QFile pdf(out);
    if (!pdf.open(QIODevice::ReadOnly))
        return run;
    run.m_pdf = pdf.readAll();
    run.m_nStatus = ReadStopped(seen.said, run) ? PSRUN_STOPPED : PSRUN_OK;
    return run;
}
