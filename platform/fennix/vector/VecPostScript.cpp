#include "platform/fennix/vector/VecPostScript.h"

#include "platform/fennix/vector/VecBuilder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The program around the document: the page, the origin (again after each showpage, so that a
// later page is told when it paints), and the error caught so that what was drawn before it
// stays.
QByteArray Wrapper(const QString& document)
{
    const QByteArray page = QByteArray::number(PS_PAGE), origin = QByteArray::number(PS_ORIGIN);
    const QByteArray place = origin + ' ' + origin + " translate";
    return "%!PS\n<< /PageSize [" + page + ' ' + page + "] >> setpagedevice\n" + place
           + "\nuserdict /showpage {systemdict /showpage get exec " + place + "} put\n" + PsString(document)
           + " (r) file cvx stopped {\n  ("
           + STOPPED_MARK + ") print $error /errorname get ==only ( ) print $error /command get ==only (]%%\\n) print"
           " flush\n} if\nsystemdict /showpage get exec\n";
}

} // namespace

QString CVecPostScript::Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("gs"));
}

VecPsRun CVecPostScript::ToPdf(const QByteArray& ps, CVecBuilder& b)
{
    VecPsRun run;
    const QString gs = Program();
    QTemporaryDir dir;
    if (gs.isEmpty() || !dir.isValid()) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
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
    p.setProgram(gs);
    // Its own fonts only (no search of the system's), text as outlines, no page turned.
    p.setArguments({QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                    QStringLiteral("-dNOPLATFONTS"),
                    QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dNoOutputFonts"),
                    QStringLiteral("-dAutoRotatePages=/None"), QStringLiteral("-r7200"),
                    QStringLiteral("--permit-file-read=") + dir.path() + '/', QStringLiteral("-sOutputFile=") + out,
                    wrapper});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
        const rlimit memory{rlim_t(PS_MAX_MEMORY), rlim_t(PS_MAX_MEMORY)};
        setrlimit(RLIMIT_AS, &memory);
        const rlim_t seconds = PS_MAX_TIME_MS / 1000 + 1;
        const rlimit cpu{seconds, seconds};
        setrlimit(RLIMIT_CPU, &cpu);
    });
    p.start();
    if (!p.waitForStarted()) {
        run.m_nStatus = PSRUN_UNAVAILABLE;
        return run;
    }
    QDeadlineTimer deadline(PS_MAX_TIME_MS);
    bool ended = false;
    while (!p.waitForFinished(WAIT_STEP_MS)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (!b.Pulse())
            ended = true;
        if (ended || deadline.hasExpired()) {
            p.kill();
            p.waitForFinished(-1);
            run.m_nStatus = ended ? PSRUN_ENDED : PSRUN_FAILED;
            return run;
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        run.m_nStatus = PSRUN_FAILED;
        return run;
    }
    QFile pdf(out);
    if (!pdf.open(QIODevice::ReadOnly) || pdf.size() > PS_MAX_OUTPUT) {
        run.m_nStatus = PSRUN_FAILED;
        return run;
    }
    run.m_pdf = pdf.readAll();
    const QString said = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression STOPPED(QRegularExpression::escape(QLatin1String(STOPPED_MARK))
                                            + QStringLiteral("/?(\\S+) (.*?)\\]%%"));
    const QRegularExpressionMatch m = STOPPED.match(said);
    if (m.hasMatch()) {
        run.m_nStatus = PSRUN_STOPPED;
        run.m_strError = m.captured(1);
        QString word = m.captured(2).trimmed();
        if (word.startsWith(QLatin1String("--")) && word.endsWith(QLatin1String("--")) && word.size() > 4)
            word = word.mid(2, word.size() - 4);
        run.m_strWord = word.startsWith('/') ? word.mid(1) : word;
    } else {
        run.m_nStatus = PSRUN_OK;
    }
    return run;
}
