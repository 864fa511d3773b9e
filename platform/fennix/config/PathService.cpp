#include "platform/fennix/config/PathService.h"

#include "platform/fennix/config/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString workPath()
{
    const QString w = gf_GetWorkPath();
    return w.isEmpty() ? gf_GetDefaultWorkPath() : w;
}

// The entry of folder `dir` (ending in '/') that is named `name` in any letter case;
// empty when there is none. Several case variants: the first in sorted order, so the
// choice does not depend on the order the file system lists them in.
QString findEntry(const QString& dir, const QString& name)
{
    if (QFileInfo::exists(dir + name))
        return name;
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    }
    return QString();
}

}  // namespace

QString gf_GetDefaultWorkPath()
{
    QString dir = qEnvironmentVariable("TOLVEX_WORKDIR");
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

int gf_InitPaths(const QString& path)
{
    const QString work = withSlash(gf_ResolvePath(path.isEmpty() ? gf_GetDefaultWorkPath()
                                                                 : QDir(path).absolutePath()));
    gf_SetWorkPath(work);
    gf_SetPlugPath(withSlash(gf_ResolvePath(work + QStringLiteral("PLUG"))));
    gf_SetLangPath(withSlash(gf_ResolvePath(work + QStringLiteral("LANG"))));
    gf_SetFontPath(withSlash(gf_ResolvePath(work + QStringLiteral("FONT"))));
    gf_SetParamPath(withSlash(gf_ResolvePath(work + QStringLiteral("PARAM"))));
    return QFileInfo(work).isDir() ? 1 : 0;
}

QString gf_ResolvePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(p))
        p = workPath() + p;
    const bool trailing = p.endsWith(QLatin1Char('/'));
    p = QDir::cleanPath(p);
    if (QFileInfo::exists(p))
        return trailing ? withSlash(p) : p;

    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = QStringLiteral("/");
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QString found = findEntry(cur, parts[i]);
        if (found.isEmpty())
            break;
        cur += found;
        if (i + 1 < parts.size())
            cur += QLatin1Char('/');
    }
    // The rest does not exist: keep the spelling given.
    for (; i < parts.size(); ++i) {
        cur += parts[i];
        if (i + 1 < parts.size())
            cur += QLatin1Char('/');
    }
    return trailing ? withSlash(cur) : cur;
}

QString gf_GetWorkFile(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return gf_ResolvePath(workPath() + n);
}

namespace {
QString& UserStateOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString gf_UserStateFolder()
{
    if (!UserStateOverride().isEmpty())
        return UserStateOverride();
    const QString folder = QStringLiteral("/var/tmp/tolvex2-%1").arg(quint64(::getuid()));
    const QByteArray name = QFile::encodeName(folder);
    ::mkdir(name.constData(), 0700);
    // Another user could have made it first, or put a link there: only the user's own is used.
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return QString();
    return folder;
}

QString gf_SetUserStateFolder(const QString& folder)
{
    return std::exchange(UserStateOverride(), folder);
}
