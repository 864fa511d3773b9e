#include "platform/fennix/vector/VecPostScript.h"

#include "platform/fennix/vector/VecBuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>

#include <sys/resource.h>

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

// The program around the document: the page and its origin, and the error caught so that what
// was drawn before it stays. The origin is the page's offset, so that the default matrix holds
// it, on every page: showpage ends a page as it does, and a later page is told when it paints.
QByteArray Wrapper(const QString& document)
{
    const QByteArray page = QByteArray::number(PS_PAGE), origin = QByteArray::number(PS_ORIGIN);
    return "%!PS\n<< /PageSize [" + page + ' ' + page + "] /PageOffset [" + origin + ' ' + origin
           + "] >> setpagedevice\n" + PsString(document) + " (r) file cvx stopped {\n  ("
           + STOPPED_MARK + ") print $error /errorname get ==only ( ) print $error /command get ==only (]%%\\n) print"
           " flush\n} if\nsystemdict /showpage get exec\n";
}

std::atomic<int> s_nTimeLimitMs = PS_MAX_TIME_MS;

// The interpreter's run: its arguments, and an environment of nothing but its temporary folder.
void Prepare(QProcess& p, const QString& gs, const QString& folder, const QString& wrapper, const QString& out,
             qint64 msLeft)
{
    p.setProgram(gs);
    // Its own fonts only (no search of the system's), text as outlines, no page turned, the
    // page's size kept whatever the program asks.
    const QString page = QString::number(PS_PAGE);
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                    QStringLiteral("-dNOPLATFONTS"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dNoOutputFonts"),
                    QStringLiteral("-dAutoRotatePages=/None"), QStringLiteral("-r7200"), QStringLiteral("-dFIXEDMEDIA"),
                    QStringLiteral("-dDEVICEWIDTHPOINTS=") + page, QStringLiteral("-dDEVICEHEIGHTPOINTS=") + page,
                    QStringLiteral("--permit-file-read=") + folder + '/', QStringLiteral("-sOutputFile=") + out, wrapper});
    // SAFER lets it reach its temporary folder, which it takes from these (else /tmp): the run's
    // own folder, nothing else of the program's environment.
    QProcessEnvironment env;
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        env.insert(QLatin1String(name), folder);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setChildProcessModifier([msLeft] {
        const rlimit memory{rlim_t(PS_MAX_MEMORY), rlim_t(PS_MAX_MEMORY)};
        setrlimit(RLIMIT_AS, &memory);
        const rlim_t seconds = rlim_t(msLeft / 1000 + 1);
        const rlimit cpu{seconds, seconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit file{rlim_t(PS_MAX_OUTPUT), rlim_t(PS_MAX_OUTPUT)};
        setrlimit(RLIMIT_FSIZE, &file);
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
}

// Adds what the process printed to the tail kept.
void KeepTail(QProcess& p, QByteArray& tail)
{
    tail += p.readAllStandardOutput();
    if (tail.size() > PS_KEPT_OUTPUT)
        tail.remove(0, tail.size() - PS_KEPT_OUTPUT);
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

VecPsRun CVecPostScript::ToPdf(const QByteArray& ps, CVecBuilder& b)
{
    VecPsRun run;
    const QString gs = Program();
    // The run's own folder: private, and removed with all in it after the process has ended.
    QTemporaryDir dir;
    if (gs.isEmpty() || !dir.isValid()
        || !QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    const qint64 msLeft = TimeLimit() - b.GetProgramTime();
    if (msLeft <= 0)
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
    QProcess p;
    Prepare(p, gs, dir.path(), wrapper, out, msLeft);
    QElapsedTimer clock;
    clock.start();
    p.start();
    if (!p.waitForStarted()) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    QByteArray said;
    bool ended = false;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(WAIT_STEP_MS);
        KeepTail(p, said);
        ended = !b.Pulse();
        if (ended || clock.elapsed() >= msLeft) {
            p.kill();
            p.waitForFinished(-1);
            break;
        }
    }
    KeepTail(p, said);
    b.AddProgramTime(clock.elapsed());
    if (ended)
        run.m_nStatus = PSRUN_ENDED;
    if (ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return run;
    QFile pdf(out);
    if (!pdf.open(QIODevice::ReadOnly) || pdf.size() > PS_MAX_OUTPUT)
        return run;
    run.m_pdf = pdf.readAll();
    run.m_nStatus = ReadStopped(said, run) ? PSRUN_STOPPED : PSRUN_OK;
    return run;
}
