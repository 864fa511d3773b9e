#pragma once

// Helpers shared by our binary files: the check sum that ends every file, the safe save
// (a temporary file renamed over the old one, so a failed save leaves the old file whole), and
// keeping a damaged file aside.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

// CRC-32 (IEEE) of the bytes; pass the previous result as crc to continue over several pieces.
quint32 gf_Crc32(const char* data, qint64 size, quint32 crc = 0);
// Appends the CRC-32 of everything in data, little-endian.
void gf_AppendCrc32(QByteArray& data);
// True when data ends with the little-endian CRC-32 of the bytes before it.
bool gf_CheckCrc32(const QByteArray& data);
// Reads an open file to its end but at most maxBytes + 1 bytes (one more than a caller allows,
// so that it sees a file that is too large), holding only as much memory as the file needs.
QByteArray gf_ReadBounded(QIODevice& file, qint64 maxBytes);
// Writes the whole file; 0 on failure with the old file unchanged.
int gf_SaveFileSafely(const QString& path, const QByteArray& data);
// Renames a damaged file to path + ".bad" (".bad1", ".bad2" ... when taken), so that the
// defaults written in its place do not destroy what is left in it.
void gf_SetFileAside(const QString& path);
