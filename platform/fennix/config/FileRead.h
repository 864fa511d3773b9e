#pragma once

// Reading a file that a document, a list or an operator names. Only a regular file is read: a
// device (/dev/zero), a FIFO or a socket would never end or never start, and a station runs
// unattended. Never more than a limit is read, even from a file that grows while it is read.

#include <QByteArray>
#include <QString>

enum FileReadResult
{
    FILEREAD_OK = 0,
    FILEREAD_OPEN = 1,          // missing or not readable
    FILEREAD_NOTREGULAR = 2,    // a folder, device, FIFO or socket
    FILEREAD_TOOLARGE = 3,      // holds more than the limit
};

// The most a list (text or workbook), dynamic or export text file may hold.
inline constexpr qint64 TEXT_FILE_MAX_BYTES = qint64(64) << 20;

// The whole file into data (emptied on failure); a FileReadResult.
int gf_ReadRegularFile(const QString& path, QByteArray& data, qint64 maxBytes);
// The operator's message for a failed read: names the file and, for FILEREAD_TOOLARGE, the limit.
QString gf_FileReadMessage(int result, const QString& path, qint64 maxBytes);
