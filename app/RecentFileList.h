#pragma once

#include <QString>
#include <QStringList>

// The recent-file list of the File menu: the last documents opened or saved, newest first, kept
// in the user's profile so that it survives the program.
class CRecentFileList
{
public:
    // size: the most entries kept. profile: the settings file; empty uses the user's profile
    // "Tolvex2" in the standard configuration folder.
    explicit CRecentFileList(int size, const QString& profile = QString());

    // Reads the entries from the profile; entries beyond the size are dropped.
    void ReadList();
    // Writes the entries to the profile; false when it could not be written.
    bool WriteList() const;

    // Puts a document at the head (an entry already there moves up) and writes the list at once,
    // so a crash loses none. Empty paths are ignored.
    void Add(const QString& path);
    void Remove(int index);
    // Removes the entry of a document (found by its path, as the indices move when a document
    // is added) and writes the list.
    void Remove(const QString& path);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_files.size()); }
    // The entry, or empty past the end.
    QString GetAt(int index) const { return m_files.value(index); }
    // The menu text of an entry: "&1 name" with the path shortened for the menu.
    QString GetMenuText(int index) const;

private:
    QString m_strProfile;
    int m_nSize;
    QStringList m_files;
};
