#include "tests/support/TestWorkDir.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const char* const kWorkDirVar = "TOLVEX_WORKDIR";
// The program's own state (records of runs left unfinished) goes under here, never the user's.
const char* const kDataHomeVar = "XDG_DATA_HOME";
}

TestWorkDir::TestWorkDir() : m_dir(QDir::tempPath() + "/tolvex-test-XXXXXX")
{
    m_hadOld = qEnvironmentVariableIsSet(kWorkDirVar);
    m_oldValue = qgetenv(kWorkDirVar);
    if (!m_dir.isValid())
        return;
    QDir root(m_dir.path());
    for (const char* sub : {"PLUG", "LANG", "FONT", "PARAM", "res"})
        root.mkpath(sub);
    m_bDefaultFont = addDejaVuFont();
    qputenv(kWorkDirVar, path().toUtf8());
    m_hadDataHome = qEnvironmentVariableIsSet(kDataHomeVar);
    m_oldDataHome = qgetenv(kDataHomeVar);
    qputenv(kDataHomeVar, filePath(QStringLiteral("xdg-data")).toUtf8());
    // What every program of the user finds stays in here too.
    m_oldUserState = gf_SetUserStateFolder(filePath(QStringLiteral("user-state")));
    // Each test starts from an empty registry whose folders point into this directory.
    gf_ResetRegistry();
    gf_RemoveAllEntityWnd();
    gf_InitPaths(path());
}

TestWorkDir::~TestWorkDir()
{
    gf_SetUserStateFolder(m_oldUserState);
    gf_ResetRegistry();
    gf_RemoveAllEntityWnd();
    if (m_hadOld)
        qputenv(kWorkDirVar, m_oldValue);
    else
        qunsetenv(kWorkDirVar);
    if (m_hadDataHome)
        qputenv(kDataHomeVar, m_oldDataHome);
    else
        qunsetenv(kDataHomeVar);
}

bool TestWorkDir::isValid() const
{
    return m_dir.isValid() && m_bDefaultFont;
}

QString TestWorkDir::path() const
{
    return m_dir.path() + '/';
}

QString TestWorkDir::filePath(const QString& relative) const
{
    return path() + relative;
}

bool TestWorkDir::writeFile(const QString& relative, const QByteArray& data) const
{
    const QString file = filePath(relative);
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

bool TestWorkDir::addDejaVuFont(const QString& file) const
{
    QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + file);
    return f.open(QIODevice::ReadOnly) && writeFile(QStringLiteral("FONT/") + file, f.readAll());
}

QByteArray TestWorkDir::readFile(const QString& relative) const
{
    QFile f(filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
