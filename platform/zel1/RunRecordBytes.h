#pragma once

// The bytes of a run's record and of the note an ended record leaves, field by field. Pure: no
// file, no document, no clock. The record's rule and its files are RunRecord.h's.
//
// Little-endian. A record file is a header, then entries; an entry is a record of the entity
// format (tag u32, length u32, body) followed by the CRC-32 of those bytes. The reader takes the
// entries up to the first cut or damaged one, and bounds every length and count by what is left.
//
//   header    magic u32 "TLXR" · version u32 (3; 2 is read still)
//
//   tag  entry      body, in order                                          since
//   1    RUN        docPath str · savesEachPart u8 · docId str · unit u8 ·
//                   diskHash blob ·
//                     version 2: copy blob                                  (v2 only)
//                     version 3: copyName str · copySize u32 · copyCrc u32  v3
//                   key blob                                                optional, v3 later
//                   jobMoved u8                                             optional, v3 later
//                   began time                                              optional, v3 later
//   2    SENT       part
//   3    MARKED     (empty): the oldest part sent and not marked was marked
//   4    SAVED      the bytes of a part save's content hash
//   5    END        count u32 · count × (place · type i32 · state blob)
//   6    FIRST      part: a part that sent a text first
//   7    GIVENBACK  count u32: the newest parts sent are taken back
//   8    REFUSED    list: values of records refused before the run
//   10   CARRIED    the bytes of a content hash a record the run carries on knew
//   11   WENTON     the bytes of a content hash the job taken back from the record was saved
//                   as to another file than its own
//
//   part      values str · count u32 · count × text
//   text      place · type i32 · label str · values list · exportFile str · checkMarked u8 ·
//             withTime u8 · exports list · state blob (the text's own fields, an entity record)
//   place     depth u32 · depth × child index i32 (from the document down, none negative)
//   list      count u32 · count × str
//   blob      size u32 · bytes
//   time      low u32 · high u32 (milliseconds since the epoch)
//   str       as the entity format writes a string
//
// A record's first entry is RUN and it has one; an entry before it ends the record as read.
//
//   ended note  magic u32 "TLXE" · version u32 (1) · one entry:
//   9    ENDED      key blob · began time · job str · jobId str · values list · ranges str ·
//                   open u8 · saved u8 ·
//                   held blob                                               optional
//                   kind u8 (UsedNotes.h; held is then written, maybe empty)  optional

#include "platform/zel1/RunRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace runbytes {

constexpr quint32 RECORD_MAGIC = 0x52584c54;   // "TLXR"
// Version 3 keeps the document's copy in a file of its own; a record of version 2 holds it in
// its run's entry and is read still.
constexpr quint32 RECORD_VERSION = 3;
constexpr quint32 RECORD_VERSION_COPY_WITHIN = 2;
constexpr quint32 ENDED_MAGIC = 0x45584c54;   // "TLXE"
constexpr quint32 ENDED_VERSION = 1;

// Stored in files: the numbers stay.
enum Tag : quint32 {
    ENTRY_RUN = 1,
    ENTRY_SENT = 2,
    ENTRY_MARKED = 3,
    ENTRY_SAVED = 4,
    ENTRY_END = 5,
    ENTRY_FIRST = 6,
    ENTRY_GIVENBACK = 7,
    ENTRY_REFUSED = 8,
    ENTRY_ENDED = 9,
    ENTRY_CARRIED = 10,
    ENTRY_WENTON = 11,
};

// The run's entry, as written and as read.
struct RunEntry
{
    QString docPath;
    bool savesEachPart = false;
    QString docId;
    int unit = 0;             // as read: -1 where the record holds no unit the program knows
    QByteArray diskHash;
    QByteArray copy;          // version 2 only: the document within the record
    QString copyName;
    quint32 copySize = 0;
    quint32 copyCrc = 0;
    QByteArray key;
    bool jobMoved = false;
    qint64 began = 0;
};

// A note of a record that went: what its runs used, for copies of its job's file.
struct EndedNote
{
    QByteArray key;            // the record's run key
    qint64 began = 0;          // when the values began to be used
    QString job;               // the job's file
    QString jobId;             // the job's own file as it ended (it carries none of them)
    QStringList values;
    QString ranges;            // as the operator reads them
    // A copy of the same bytes made after the note may carry them too.
    bool open = false;
    // Noted by a save of a document that refused them, not by a record that went.
    bool saved = false;
    // The content of the job's own file as the record went, which holds them: another content
    // the note is kept by, put back at the job's file, holds them not (empty: not known).
    QByteArray held;
    // Which writer left it (usednotes::Kind; 0: a note of an earlier program, which stores none).
    quint8 kind = 0;
};

QByteArray Header();
// An entry: its record and the record's CRC-32.
QByteArray Entry(quint32 tag, const QByteArray& body);

QByteArray RunBody(const RunEntry& run);
QByteArray PartBody(const CRunRecord::Part& part);
QByteArray EndBody(const std::vector<CRunRecord::Text>& texts);
QByteArray GivenBackBody(quint32 count);
QByteArray RefusedBody(const QStringList& values);

// A part's body read back; false when it is cut or its counts pass what is left.
bool ReadPart(const QByteArray& body, CRunRecord::Part& part);

// A whole record's bytes read into out, with the run's entry as run (the copy's name, size and
// CRC-32 for the caller to fetch); false when they are no record of ours (no run entry). The
// parts out names are those sent and not known marked, less those given back.
bool ReadRecord(const QByteArray& data, CRunRecord::Left& out, RunEntry& run);

QByteArray NoteBytes(const EndedNote& note);
bool ReadNoteBytes(const QByteArray& data, EndedNote& note);

} // namespace runbytes
