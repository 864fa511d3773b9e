#include "app/RecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString SECTION = QStringLiteral("Recent File List");
// Longer paths are shortened in the menu, keeping the file name whole.
constexpr int MENU_PATH_MAX = 60;

QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

CRecentFileList::CRecentFileList(int size, const QString& profile)
    : m_strProfile(profile), m_nSize(qMax(1, size))
{
    if (m_strProfile.isEmpty())
        m_strProfile = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) +
                       QStringLiteral("/Tolvex2/Tolvex2.ini");
}

void CRecentFileList::ReadList()
{
    m_files.clear();
    QSettings s(m_strProfile, QSettings::IniFormat);
    s.beginGroup(SECTION);
    for (int i = 0; i < m_nSize; ++i) {
        const QString f = s.value(QStringLiteral("File%1").arg(i + 1)).toString();
        if (!f.isEmpty() && !m_files.contains(f))
            m_files << f;
    }
}

bool CRecentFileList::WriteList() const
{
    QDir().mkpath(QFileInfo(m_strProfile).absolutePath());
    QSettings s(m_strProfile, QSettings::IniFormat);
    s.beginGroup(SECTION);
    for (int i = 0; i < m_nSize; ++i) {
        const QString key = QStringLiteral("File%1").arg(i + 1);
        if (i < m_files.size())
            s.setValue(key, m_files[i]);
        else
            s.remove(key);
    }
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString f = normalised(path);
    m_files.removeAll(f);
    m_files.prepend(f);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    WriteList();
}

void CRecentFileList::Remove(const QString& path)
{
    if (path.isEmpty())
        return;
    // Entries read from the profile are kept as written there, so match both forms.
    const qsizetype removed = m_files.removeAll(path) + m_files.removeAll(normalised(path));
    if (removed > 0)
        WriteList();
}

QString CRecentFileList::GetMenuText(int index) const
{
    QString path = QDir::toNativeSeparators(GetAt(index));
    if (path.isEmpty())
        return QString();
    if (path.size() > MENU_PATH_MAX) {
        const QString name = QFileInfo(path).fileName();
        int keep = qMax(0, MENU_PATH_MAX - int(name.size()) - 4);
        // A character of two code units (outside the basic plane) is kept whole or not at all.
        if (keep > 0 && keep < path.size() && path.at(keep).isLowSurrogate())
            --keep;
        path = path.left(keep) + QStringLiteral("...") + QDir::separator() + name;
    }
    // An '&' in a path must not become a mnemonic.
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}
