#pragma once

// Helpers shared by our binary files: the check sum that ends every file, the safe save
// (a temporary file renamed over the old one, so a failed save leaves the old file whole), and
// keeping a damaged file aside.

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <QtGlobal>

#include <functional>

// CRC-32 (IEEE) of the bytes; pass the previous result as crc to continue over several pieces.
quint32 gf_Crc32(const char* data, qint64 size, quint32 crc = 0);
// Appends the CRC-32 of everything in data, little-endian.
void gf_AppendCrc32(QByteArray& data);
// True when data ends with the little-endian CRC-32 of the bytes before it.
bool gf_CheckCrc32(const QByteArray& data);
// Reads an open file to its end but at most maxBytes + 1 bytes (one more than a caller allows,
// so that it sees a file that is too large), holding only as much memory as the file needs.
QByteArray gf_ReadBounded(QIODevice& file, qint64 maxBytes);
// Puts a safe save in place once every byte written reached the file; false (the old file
// unchanged, the save cancelled) when one did not.
bool gf_CommitWhole(QSaveFile& file);
// Writes the whole file; 0 on failure with the old file unchanged.
int gf_SaveFileSafely(const QString& path, const QByteArray& data);
// Appends data to the plain file open at fd for appending, oldSize bytes long, every byte
// checked and on the disk; false, the file cut back to oldSize, when the disk did not take it
// whole. write: as write(2), where the bytes go through a layer of the caller's (none: write(2)).
bool gf_AppendWhole(int fd, const QByteArray& data, qint64 oldSize,
                    qint64 (*write)(int fd, const char* data, qint64 size) = nullptr);
// The content hash of data: the one hash of a file's content every part of the program compares,
// and the one the run records and their notes on disk name contents by (SHA-1, as they always
// have: a note named by another hash would no longer be found, and its values would be marked
// again). 20 bytes.
QByteArray gf_ContentHash(const QByteArray& data);
// The same of what is left to read in file, read in pieces (empty: a read failed).
QByteArray gf_ContentHash(QIODevice& file);
// The file at path holds data now, as this program opened or saved it: what gf_FileChangedOnDisk
// compares with.
void gf_NoteFileContent(const QString& path, const QByteArray& data);
// True when the file at path holds other bytes than when it was noted last (changed by another
// program since); false when it holds the same, is gone, or was never noted.
bool gf_FileChangedOnDisk(const QString& path);
// The content hash noted for the file at path where it holds those bytes still (empty: never
// noted, gone, or changed since).
QByteArray gf_NotedContentHash(const QString& path);
// The file at path as the kernel knows it: its device, inode and when it was made, which stay
// its own when it is renamed, moved within its file system or linked (empty: none there). Where
// the file system keeps no birth times, the inode's generation stands for when it was made
// (where it keeps none either, a file made anew in a reused inode is not told apart).
QString gf_FileIdentity(const QString& path);
// Whether birth times are read where the file system keeps them (a test takes them away as a
// file system without them does); the setting before is returned.
bool gf_SetFileBirthTimesRead(bool read);
// gf_FileIdentity of the file at path when it was noted last (empty: never noted).
QString gf_NotedFileId(const QString& path);
// Where the file noted at path stands now that it left path, renamed in its folder (empty:
// still there, never noted, gone, moved out of the folder, or known by two names).
QString gf_RenamedNotedFile(const QString& path);
// What was noted of the file at from is of the file at to (the same file, renamed).
void gf_MoveNotedFile(const QString& from, const QString& to);
// Nothing noted stands: what a program's end leaves of this (a program started in the same
// process knows none of it).
void gf_ForgetNotedFiles();
// Removes all but the keep newest files of folder (by when they were last written); with ours,
// only of the files it takes for the folder's own (by name), the others left alone and uncounted.
void gf_KeepNewestFiles(const QString& folder, qsizetype keep,
                        const std::function<bool(const QString& name)>& ours = nullptr);
// Renames a damaged file to path + ".bad" (".bad1", ".bad2" ... when taken), so that the
// defaults written in its place do not destroy what is left in it.
void gf_SetFileAside(const QString& path);
