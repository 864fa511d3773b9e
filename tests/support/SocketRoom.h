#pragma once

// A local socket's path has room for 107 bytes: in a runtime folder deeper than that the program
// makes no socket, and a second start has no door. A test's folders lie under TMPDIR, whose path
// may be long; a runtime folder without that room is replaced by a short private one.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Whether the longest socket the program makes in folder ("/Tolvex2-" and 16 hex digits ".sock")
// fits.
inline bool HasSocketRoom(const QString& folder)
{
    constexpr qsizetype SOCKET_PATH_ROOM = 107;
    constexpr qsizetype LONGEST_SOCKET_NAME = 31;
    return QFile::encodeName(QDir::cleanPath(folder)).size() + LONGEST_SOCKET_NAME <= SOCKET_PATH_ROOM;
}

// folder when it has room for a socket, else a new private folder under /tmp (owner-only, removed
// with the object left in keep).
inline QString RuntimeFolderWithRoom(const QString& folder, std::unique_ptr<QTemporaryDir>& keep)
{
    if (HasSocketRoom(folder))
        return folder;
    keep = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/tolvex-run-XXXXXX"));
    return keep->isValid() ? keep->path() : folder;
}
