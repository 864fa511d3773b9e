#pragma once

// Helpers shared by our binary files: the check sum that ends every file, and the safe save
// (a temporary file renamed over the old one, so a failed save leaves the old file whole).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// CRC-32 (IEEE) of the bytes; pass the previous result as crc to continue over several pieces.
quint32 gf_Crc32(const char* data, qint64 size, quint32 crc = 0);
// Writes the whole file; 0 on failure with the old file unchanged.
int gf_SaveFileSafely(const QString& path, const QByteArray& data);
