#include "platform/fennix/config/Language.h"

#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QReadWriteLock>

namespace {

const QString kInfoSection = QStringLiteral("TOLVEX");
const QString kTextSection = QStringLiteral("STRING");
const QString kBuiltInEnglish = QStringLiteral("DEFENGLISH");
// The English texts as shipped; the built-in defaults only cover what this file lacks.
const QString kEnglishFile = QStringLiteral("English.ini");

// Texts of the loaded language by upper-case key. Written by gf_InitLanguage only, read from
// any thread.
struct LanguageTable
{
    QReadWriteLock lock;
    QHash<QString, QString> texts;
};

LanguageTable& table()
{
    static LanguageTable t;
    return t;
}

QString langFolder()
{
    const QString folder = gf_GetLangPath();
    return folder.isEmpty() ? gf_GetWorkFile(QStringLiteral("LANG/")) : folder;
}

// A stored name may be a bare file name, a name relative to the language folder or a full
// path; a full path that no longer exists (a moved work directory) falls back to its file
// name in the language folder.
QString resolveLangFile(const QString& file)
{
    QString name = file.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(name)) {
        const QString path = gf_ResolvePath(name);
        if (QFileInfo(path).isFile())
            return path;
        name = QFileInfo(name).fileName();
    }
    QString folder = langFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return gf_ResolvePath(folder + name);
}

bool readLangFile(const QString& file, CQIniFile& ini)
{
    const QString path = resolveLangFile(file);
    if (path.isEmpty())
        return false;
    ini.SetPath(path);
    return ini.ReadFile() && ini.HasSection(kInfoSection);
}

}  // namespace

QString gf_ExpandLineFeeds(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return out;
}

int gf_IsValidLangFile(const QString& file)
{
    CQIniFile ini;
    return readLangFile(file, ini) ? 1 : 0;
}

int gf_InitLanguage()
{
    QHash<QString, QString> texts;
    const CTolvexCfg* cfg = gf_GetCfg();
    CQIniFile ini;
    const bool loaded = cfg && cfg->m_strLangFile.trimmed().compare(kBuiltInEnglish, Qt::CaseInsensitive) != 0
                        && readLangFile(cfg->m_strLangFile, ini);
    if (loaded || readLangFile(kEnglishFile, ini)) {
        // One pass over the section: a lookup per key would make loading quadratic.
        const auto pairs = ini.GetKeyValues(kTextSection);
        for (const auto& [key, value] : pairs) {
            const QString upper = key.toUpper();
            // The first of two spellings of one key wins, as the INI lookup does.
            if (!texts.contains(upper))
                texts.insert(upper, gf_ExpandLineFeeds(value));
        }
    }
    LanguageTable& t = table();
    QWriteLocker locker(&t.lock);
    t.texts.swap(texts);
    return loaded ? 1 : 0;
}

QString gf_Str(const QString& key, const QString& english)
{
    LanguageTable& t = table();
    QReadLocker locker(&t.lock);
    if (t.texts.isEmpty())
        return english;
    const QString text = t.texts.value(key.trimmed().toUpper());
    return text.isEmpty() ? english : text;
}

QString gf_GetUnitStr()
{
    const CTolvexCfg* cfg = gf_GetCfg();
    if (cfg && cfg->m_nUnitType != 0)
        return gf_Str(QStringLiteral("INCH"), QStringLiteral("inch"));
    return gf_Str(QStringLiteral("MM"), QStringLiteral("mm"));
}
