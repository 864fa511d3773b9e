#include "platform/fennix/config/QIniFile.h"

#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QLocale>
#include <QStringDecoder>

#include <climits>
#include <cmath>

namespace {

// Larger files are not INI files of ours; refusing them keeps a stray file from eating memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

QString decode(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    return QString::fromUtf8(bytes);
}

bool hasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// A key that reads back as the same key: not empty, no '=', no line break, and not
// taken for a comment or a section header.
bool validKey(const QString& key)
{
    if (key.isEmpty() || key != key.trimmed() || key.contains(QLatin1Char('=')) || hasLineBreak(key))
        return false;
    const QChar c = key.at(0);
    return c != QLatin1Char(';') && c != QLatin1Char('#') && c != QLatin1Char('[');
}

bool validSection(const QString& name)
{
    return name == name.trimmed() && !name.contains(QLatin1Char(']')) && !hasLineBreak(name);
}

}  // namespace

CQIniFile::CQIniFile() = default;

CQIniFile::CQIniFile(const QString& path) : m_path(path) {}

void CQIniFile::SetPath(const QString& path)
{
    m_path = path;
}

QString CQIniFile::GetPath() const
{
    return m_path;
}

void CQIniFile::Clear()
{
    m_sections.clear();
}

int CQIniFile::ReadFile()
{
    Clear();
    if (m_path.isEmpty())
        return 0;
    QByteArray bytes;
    if (gf_ReadRegularFile(gf_ResolvePath(m_path), bytes, kMaxFileSize) != FILEREAD_OK)
        return 0;
    parse(decode(bytes));
    return 1;
}

void CQIniFile::parse(const QString& text)
{
    m_sections.append(Section());
    const QStringList rows = text.split(QLatin1Char('\n'));
    const qsizetype count = text.endsWith(QLatin1Char('\n')) ? rows.size() - 1 : rows.size();
    for (qsizetype i = 0; i < count; ++i) {
        QString row = rows[i];
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        const QString t = row.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            Section sec;
            sec.header = true;
            sec.raw = row;
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            sec.name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            m_sections.append(sec);
            continue;
        }
        Line line;
        line.raw = row;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        m_sections.last().lines.append(line);
    }
}

int CQIniFile::WriteFile()
{
    if (m_path.isEmpty())
        return 0;
    QString text;
    for (const Section& sec : m_sections) {
        if (sec.header)
            text += sec.raw + QLatin1Char('\n');
        for (const Line& line : sec.lines)
            text += line.raw + QLatin1Char('\n');
    }
    return gf_SaveFileSafely(gf_ResolvePath(m_path), text.toUtf8());
}

qsizetype CQIniFile::findSection(const QString& name) const
{
    const QString n = name.trimmed();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        const Section& sec = m_sections.at(i);
        if (n.isEmpty() ? !sec.header : (sec.header && sec.name.compare(n, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

qsizetype CQIniFile::findLine(const Section& sec, const QString& key)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return -1;
    for (qsizetype i = 0; i < sec.lines.size(); ++i) {
        const Line& line = sec.lines.at(i);
        if (!line.key.isEmpty() && line.key.compare(k, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CQIniFile::GetValue(const QString& section, const QString& key) const
{
    const qsizetype s = findSection(section);
    const qsizetype l = s < 0 ? -1 : findLine(m_sections.at(s), key);
    return l < 0 ? QString() : m_sections.at(s).lines.at(l).value;
}

int CQIniFile::GetValueI(const QString& section, const QString& key) const
{
    // As atoi: leading blanks, a sign, the leading digits; anything else ends the number.
    const QString v = GetValue(section, key).trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == QLatin1Char('+') || v[i] == QLatin1Char('-')))
        neg = v[i++] == QLatin1Char('-');
    long long n = 0;
    for (; i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9'); ++i) {
        n = n * 10 + (v[i].unicode() - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;   // saturate instead of overflowing
    }
    if (neg)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

double CQIniFile::GetValueF(const QString& section, const QString& key) const
{
    return ATOF(GetValue(section, key));
}

int CQIniFile::SetValue(const QString& section, const QString& key, const QString& value, int create)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // A line break in a value would turn into further keys or sections when read back.
    if (!validKey(k) || !validSection(s) || hasLineBreak(value))
        return 0;
    const QString v = value.trimmed();
    qsizetype si = findSection(s);
    if (si < 0) {
        if (!create)
            return 0;
        Section added;
        added.name = s;
        added.header = !s.isEmpty();
        added.raw = QLatin1Char('[') + s + QLatin1Char(']');
        si = added.header ? m_sections.size() : 0;
        m_sections.insert(si, added);
    }
    Section& sec = m_sections[si];
    qsizetype li = findLine(sec, k);
    if (li < 0) {
        if (!create)
            return 0;
        // New keys go after the last key of the section, ahead of trailing blank lines.
        li = sec.lines.size();
        while (li > 0 && sec.lines.at(li - 1).key.isEmpty() && sec.lines.at(li - 1).raw.trimmed().isEmpty())
            --li;
        Line added;
        added.key = k;
        sec.lines.insert(li, added);
    }
    Line& line = sec.lines[li];
    if (line.value != v || line.raw.isEmpty()) {
        line.value = v;
        line.raw = line.key + QLatin1Char('=') + v;
    }
    return 1;
}

int CQIniFile::SetValueI(const QString& section, const QString& key, int value, int create)
{
    return SetValue(section, key, QString::number(value), create);
}

int CQIniFile::SetValueF(const QString& section, const QString& key, double value, int create)
{
    if (!std::isfinite(value))
        return 0;
    // Shortest text that reads back as the same double.
    return SetValue(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest), create);
}

bool CQIniFile::HasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

bool CQIniFile::HasKey(const QString& section, const QString& key) const
{
    const qsizetype s = findSection(section);
    return s >= 0 && findLine(m_sections.at(s), key) >= 0;
}

QStringList CQIniFile::GetSectionNames() const
{
    QStringList names;
    for (const Section& sec : m_sections) {
        if (sec.header)
            names.append(sec.name);
    }
    return names;
}

QStringList CQIniFile::GetKeyNames(const QString& section) const
{
    QStringList names;
    if (const qsizetype s = findSection(section); s >= 0) {
        for (const Line& line : m_sections.at(s).lines) {
            if (!line.key.isEmpty())
                names.append(line.key);
        }
    }
    return names;
}

QList<std::pair<QString, QString>> CQIniFile::GetKeyValues(const QString& section) const
{
    QList<std::pair<QString, QString>> pairs;
    if (const qsizetype s = findSection(section); s >= 0) {
        for (const Line& line : m_sections.at(s).lines) {
            if (!line.key.isEmpty())
                pairs.append({line.key, line.value});
        }
    }
    return pairs;
}

int CQIniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype s = findSection(section);
    const qsizetype l = s < 0 ? -1 : findLine(m_sections.at(s), key);
    if (l < 0)
        return 0;
    m_sections[s].lines.removeAt(l);
    return 1;
}

int CQIniFile::DeleteSection(const QString& section)
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return 0;
    m_sections.removeAt(s);
    return 1;
}
