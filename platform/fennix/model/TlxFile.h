#pragma once

// Document files (".tlx") and the private clipboard block.
//
// Document file, little-endian:
//   "TLXD"  u32 version
//   records (u32 tag, u32 body length, body); unknown records are skipped:
//     'INFO'  author, date, comment (strings)
//     'UNIT'  i32 unit of the lengths: 0 mm, 1 inch (files written before it have none)
//     'PREV'  preview picture, PNG bytes (only when saved with TLXSAVE_PREVIEW)
//     'PBOX'  the pen box (CPenBox::Write)
//     'ENTS'  u32 count, then that many entity records (CEntity::Write)
//     'GUID'  u32 count, then that many guide-line records
//   u32 CRC-32 of every byte before it
//
// Clipboard block (written at the device's position; bytes after it are ignored, so a block
// with trailing padding reads back the same):
//   "TLXC"  u32 version  u32 payload length  payload: one 'ENTS' record  u32 CRC-32 of the block
//
// Every "file object" is a QIODevice open for reading or writing (QBuffer for the clipboard,
// QFile for the image library).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class CDIB;
class CEntity;
class QIODevice;

// Result codes; 0 is success.
enum TlxFileResult {
    TLXF_OK = 0,
    TLXF_READ = 1,        // the file cannot be opened or read
    TLXF_ERROR = 2,       // no data manager, a bad argument, an entity that cannot be written, or
                          // a document its own reader would refuse
    TLXF_WRITE = 3,       // the file cannot be written (the old one stays whole)
    TLXF_FORMAT = 5,      // not a document, or damaged structure
    TLXF_VERSION = 6,     // written by a newer version
    TLXF_CRC = 7,         // the checksum does not match
    TLXF_MEMORY = 13,     // sizes or counts that the file cannot hold; on saving, a document
                          // larger than a file may be (GetTlxMaxFileSize)
    TLXF_CHANGED = 14,    // another program changed the file since this one opened or saved it, or
                          // marks it now: it is not written over unasked
};

// The largest document file (and clipboard block): the writer, the read-back of a save and the
// opener hold this one bound, so a save that reports success always opens again.
constexpr qint64 TLX_MAX_FILE_SIZE = qint64(1) << 30;
qint64 GetTlxMaxFileSize();
// Sets the bound (tests set a small one rather than write a gigabyte); gives the one it replaces.
qint64 SetTlxMaxFileSize(qint64 bytes);

// SaveTlxFile flags; other bits are ignored.
enum TlxSaveFlag {
    TLXSAVE_PICKONLY = 0x1,      // only the picked top-level entities
    TLXSAVE_PREVIEW = 0x1000,    // store a preview picture
};

// Loads a document into the registered data manager (gf_GetFennix): the entities, the pens
// (the defaults when the file has none) and the guide lines replace the old ones, the pick
// list and the undo history are emptied, the modified flag is cleared and the entity windows
// get WM_ENT_LISTRESET and WM_ENT_PICKCHANGED. The three strings get the file's information.
// On any failure the document and the strings are left as they were. notes, when given, gets
// what reading the entities changed or left out, for the operator.
int OpenTlxFile(const QString& path, QString& author, QString& date, QString& comment, QStringList* notes = nullptr);

// As OpenTlxFile, from the bytes of a document file; unit, when given, gets the unit the bytes
// record (-1: none).
int OpenTlxData(const QByteArray& data, QString& author, QString& date, QString& comment, QStringList* notes = nullptr,
                int* unit = nullptr);
// The entities of a document file's bytes appended to group, as opening would read them; unit,
// when given, gets the unit they record (-1: none).
int ReadTlxEntities(const QByteArray& data, CEntity* group, int* unit = nullptr);

// Writes the registered data manager's document. The file is written beside the old one and
// renamed over it, so a failed save leaves the old file whole. What is written is read back
// first (checked, not filled again): a document that would not open again is not saved
// (TLXF_ERROR; refused, when given, gets the entity that does not read back, the deepest one
// found, or null), nor one larger than a file may be (TLXF_MEMORY).
int SaveTlxFile(const QString& path, const QString& author, const QString& date,
                const QString& comment, int flags, const CEntity** refused = nullptr);
// Puts data (WriteTlxData's bytes) in the file at path as SaveTlxFile does. ready, when given,
// is called once the job's lock is held and before the file holds the bytes.
int PutTlxData(const QString& path, const QByteArray& data, const std::function<void()>& ready = nullptr);

// The unit a document file records for its lengths (0 mm, 1 inch), or -1 when it records none
// or cannot be read. Opening takes the numbers as they are: the caller converts a document
// of the other unit.
int GetTlxFileUnit(const QString& path);

// The bytes SaveTlxFile would write (read back as opening would first).
int WriteTlxData(QByteArray& out, const QString& author, const QString& date, const QString& comment, int flags,
                 const CEntity** refused = nullptr);

// Reads only the information record of a document file.
int GetTlxFileInfo(const QString& path, QString& author, QString& date, QString& comment);

// The format version a document file's header gives (also a newer one than this program
// reads). TLXF_READ or TLXF_FORMAT, version untouched, when the file has no document header.
int GetTlxFileVersion(const QString& path, quint32& version);

// The stored preview picture as a new CDIB (the caller's), or null when the file has none or
// cannot be read.
CDIB* GetDibPreview(const QString& path);

// Writes the entities (with their children) as one clipboard block at the device's position.
// Null entries are refused (TLXF_ERROR) before anything is written.
int ExportTlxFile(QIODevice* file, CEntity* const* ents, int count);

// Reads one clipboard block from the device's position and appends its entities as children
// of group. On failure group is left as it was.
int ImportTlxFile(QIODevice* file, CEntity* group);
