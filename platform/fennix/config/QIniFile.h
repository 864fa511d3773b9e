#pragma once

#include <QString>
#include <QStringList>
#include <QList>

#include <utility>

// INI text file held in memory. Sections and keys are matched case-insensitively;
// the order of sections, keys and comment lines is kept when the file is written back.
// Missing values read as "" / 0. Writing is atomic: the old file stays whole on failure.
// A copy is independent: changing it never changes the original, nor the other way round.
class CQIniFile
{
public:
    CQIniFile();
    explicit CQIniFile(const QString& path);   // sets the path only; nothing is read

    void SetPath(const QString& path);
    QString GetPath() const;

    // Reads the whole file (UTF-8, or UTF-16 with a byte order mark), replacing what is held.
    // Returns 0, holding nothing, when it cannot be read or is larger than 16 MB.
    // The path goes through the path service, so its letter case need not match.
    int ReadFile();
    // Writes the whole file (UTF-8). Returns 0 on failure, leaving the old file as it was.
    int WriteFile();

    QString GetValue(const QString& section, const QString& key) const;
    int GetValueI(const QString& section, const QString& key) const;
    double GetValueF(const QString& section, const QString& key) const;

    // With create 1 a missing section or key is added; with 0 only an existing key changes.
    // Returns 0 when nothing was set, also for text that would read back differently (a line
    // break anywhere, '=' in a key, ']' in a section name) and for NaN or infinity.
    int SetValue(const QString& section, const QString& key, const QString& value, int create = 1);
    int SetValueI(const QString& section, const QString& key, int value, int create = 1);
    int SetValueF(const QString& section, const QString& key, double value, int create = 1);

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QStringList GetSectionNames() const;
    QStringList GetKeyNames(const QString& section) const;
    // The keys of a section with their values, in file order (a key spelt twice comes twice).
    QList<std::pair<QString, QString>> GetKeyValues(const QString& section) const;
    int DeleteKey(const QString& section, const QString& key);
    int DeleteSection(const QString& section);
    void Clear();

private:
    struct Line {
        QString key;      // empty for comments and blank lines
        QString value;
        QString raw;      // the line as written back (kept as read until the value changes)
    };
    struct Section {
        QString name;     // empty for lines before the first section header
        QList<Line> lines;
        bool header = false;  // false only for the lines before the first header
        QString raw;          // the header line as written back
    };
    // Positions, -1 when missing. Changes go through the lists' own non-const access, which
    // detaches them from a copy's.
    qsizetype findSection(const QString& name) const;
    static qsizetype findLine(const Section& sec, const QString& key);
    void parse(const QString& text);

    QString m_path;
    QList<Section> m_sections;
};
