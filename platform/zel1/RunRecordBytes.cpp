#include "platform/zel1/RunRecordBytes.h"

#include "platform/fennix/records/FileCheck.h"
#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <deque>
#include <iterator>

namespace runbytes {
namespace {

void WriteList(CRecordWriter& w, const QStringList& list)
{
    w.WriteU32(quint32(list.size()));
    for (const QString& s : list)
        w.WriteString(s);
}

bool ReadList(CRecordReader& r, QStringList& list)
{
    quint32 n = 0;
    if (!r.ReadU32(n) || n > quint64(r.GetRemain()) / 4)
        return false;
    list.clear();
    for (quint32 i = 0; i < n; ++i) {
        QString s;
        if (!r.ReadString(s, r.GetRemain()))
            return false;
        list << s;
    }
    return true;
}

void WritePlace(CRecordWriter& w, const std::vector<int>& place)
{
    w.WriteU32(quint32(place.size()));
    for (int i : place)
        w.WriteI32(i);
}

bool ReadPlace(CRecordReader& r, std::vector<int>& place)
{
    quint32 depth = 0;
    if (!r.ReadU32(depth) || depth > quint64(r.GetRemain()) / 4)
        return false;
    for (quint32 k = 0; k < depth; ++k) {
        qint32 index = 0;
        if (!r.ReadI32(index) || index < 0)
            return false;
        place.push_back(index);
    }
    return true;
}

void WriteTime(CRecordWriter& w, qint64 ms)
{
    w.WriteU32(quint32(quint64(ms)));
    w.WriteU32(quint32(quint64(ms) >> 32));
}

bool ReadTime(CRecordReader& r, qint64& ms)
{
    quint32 lo = 0, hi = 0;
    if (!r.ReadU32(lo) || !r.ReadU32(hi))
        return false;
    ms = qint64((quint64(hi) << 32) | lo);
    return true;
}

void WriteBlob(CRecordWriter& w, const QByteArray& bytes)
{
    w.WriteU32(quint32(bytes.size()));
    w.WriteBytes(bytes.constData(), bytes.size());
}

bool ReadBlob(CRecordReader& r, QByteArray& out)
{
    quint32 n = 0;
    if (!r.ReadU32(n) || n > r.GetRemain())
        return false;
    out.resize(n);
    return r.ReadBytes(out.data(), n);
}

bool ReadPart(CRecordReader& r, CRunRecord::Part& part)
{
    quint32 n = 0;
    if (!r.ReadString(part.values, r.GetRemain()) || !r.ReadU32(n) || n > quint64(r.GetRemain()) / 4)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        CRunRecord::Text t;
        if (!ReadPlace(r, t.place))
            return false;
        qint32 type = 0;
        quint8 check = 0, time = 0;
        if (!r.ReadI32(type) || !r.ReadString(t.label, r.GetRemain()) || !ReadList(r, t.values)
            || !r.ReadString(t.exportFile, r.GetRemain()) || !r.ReadU8(check) || !r.ReadU8(time)
            || !ReadList(r, t.exports) || !ReadBlob(r, t.state))
            return false;
        t.type = type;
        t.checkMarked = check != 0;
        t.withTime = time != 0;
        part.texts.push_back(std::move(t));
    }
    return true;
}

bool ReadRun(CRecordReader& body, quint32 version, RunEntry& run)
{
    quint8 saves = 0, unit = 0, moved = 0;
    if (!body.ReadString(run.docPath, body.GetRemain()) || !body.ReadU8(saves)
        || !body.ReadString(run.docId, body.GetRemain()) || !body.ReadU8(unit) || !ReadBlob(body, run.diskHash))
        return false;
    if (version == RECORD_VERSION_COPY_WITHIN) {
        if (!ReadBlob(body, run.copy))
            return false;
    } else if (!body.ReadString(run.copyName, body.GetRemain()) || !body.ReadU32(run.copySize)
               || !body.ReadU32(run.copyCrc) || (body.GetRemain() > 0 && !ReadBlob(body, run.key))
               || (body.GetRemain() > 0 && !body.ReadU8(moved)) || (body.GetRemain() > 0 && !ReadTime(body, run.began))) {
        return false;
    }
    run.savesEachPart = saves != 0;
    run.unit = unit <= 1 ? unit : -1;
    run.jobMoved = moved != 0;
    return true;
}

bool ReadEnd(CRecordReader& body, std::vector<CRunRecord::Text>& final)
{
    quint32 n = 0;
    if (!body.ReadU32(n) || n > quint64(body.GetRemain()) / 4)
        return false;
    for (quint32 i = 0; i < n; ++i) {
        CRunRecord::Text t;
        qint32 type = 0;
        if (!ReadPlace(body, t.place) || !body.ReadI32(type) || !ReadBlob(body, t.state))
            return false;
        t.type = type;
        final.push_back(std::move(t));
    }
    return true;
}

// The next entry whose CRC-32 holds: its tag and body; false at the end or a cut or damaged one.
bool NextEntry(const QByteArray& data, CRecordReader& r, quint32& tag, CRecordReader& body)
{
    const qint64 at = data.size() - r.GetRemain();
    quint32 crc = 0;
    if (!r.ReadRecord(tag, body))
        return false;
    const qint64 end = data.size() - r.GetRemain();
    return r.ReadU32(crc) && crc == gf_Crc32(data.constData() + at, end - at);
}

} // namespace

QByteArray Header()
{
    CRecordWriter w;
    w.WriteU32(RECORD_MAGIC);
    w.WriteU32(RECORD_VERSION);
    return w.GetData();
}

QByteArray Entry(quint32 tag, const QByteArray& body)
{
    CRecordWriter w;
    w.BeginRecord(tag);
    w.WriteBytes(body.constData(), body.size());
    w.EndRecord();
    QByteArray out = w.GetData();
    gf_AppendCrc32(out);
    return out;
}

QByteArray RunBody(const RunEntry& run)
{
    CRecordWriter w;
    w.WriteString(run.docPath);
    w.WriteU8(run.savesEachPart ? 1 : 0);
    w.WriteString(run.docId);
    w.WriteU8(quint8(run.unit));
    WriteBlob(w, run.diskHash);
    w.WriteString(run.copyName);
    w.WriteU32(run.copySize);
    w.WriteU32(run.copyCrc);
    WriteBlob(w, run.key);
    w.WriteU8(run.jobMoved ? 1 : 0);
    WriteTime(w, run.began);
    return w.GetData();
}

QByteArray PartBody(const CRunRecord::Part& part)
{
    CRecordWriter w;
    w.WriteString(part.values);
    w.WriteU32(quint32(part.texts.size()));
    for (const CRunRecord::Text& t : part.texts) {
        WritePlace(w, t.place);
        w.WriteI32(t.type);
        w.WriteString(t.label);
        WriteList(w, t.values);
        w.WriteString(t.exportFile);
        w.WriteU8(t.checkMarked ? 1 : 0);
        w.WriteU8(t.withTime ? 1 : 0);
        WriteList(w, t.exports);
        WriteBlob(w, t.state);
    }
    return w.GetData();
}

QByteArray EndBody(const std::vector<CRunRecord::Text>& texts)
{
    CRecordWriter w;
    w.WriteU32(quint32(texts.size()));
    for (const CRunRecord::Text& t : texts) {
        WritePlace(w, t.place);
        w.WriteI32(t.type);
        WriteBlob(w, t.state);
    }
    return w.GetData();
}

QByteArray GivenBackBody(quint32 count)
{
    CRecordWriter w;
    w.WriteU32(count);
    return w.GetData();
}

QByteArray RefusedBody(const QStringList& values)
{
    CRecordWriter w;
    WriteList(w, values);
    return w.GetData();
}

bool ReadPart(const QByteArray& body, CRunRecord::Part& part)
{
    CRecordReader r(body);
    return ReadPart(r, part);
}

bool ReadRecord(const QByteArray& data, CRunRecord::Left& out, RunEntry& run)
{
    out = CRunRecord::Left();
    run = RunEntry();
    CRecordReader r(data);
    quint32 magic = 0, version = 0;
    if (!r.ReadU32(magic) || !r.ReadU32(version) || magic != RECORD_MAGIC
        || (version != RECORD_VERSION && version != RECORD_VERSION_COPY_WITHIN))
        return false;
    std::deque<CRunRecord::Part> pending;
    bool haveRun = false;
    quint32 tag = 0;
    CRecordReader body;
    while (NextEntry(data, r, tag, body)) {
        if (tag == ENTRY_RUN) {
            // One run a record: a second one is no entry of ours.
            if (haveRun || !ReadRun(body, version, run))
                break;
            out.docPath = run.docPath;
            out.docId = run.docId;
            out.key = run.key;
            out.jobMoved = run.jobMoved;
            out.began = run.began;
            out.copyName = run.copyName;
            out.unit = run.unit;
            out.savesEachPart = run.savesEachPart;
            out.diskHash = run.diskHash;
            out.copy = run.copy;
            haveRun = true;
        } else if (!haveRun) {
            break;
        } else if (tag == ENTRY_SAVED || tag == ENTRY_CARRIED || tag == ENTRY_WENTON) {
            QByteArray hash(int(body.GetRemain()), Qt::Uninitialized);
            if (!body.ReadBytes(hash.data(), hash.size()))
                break;
            (tag == ENTRY_SAVED ? out.savedHashes : tag == ENTRY_CARRIED ? out.carriedHashes : out.wentOnHashes).push_back(hash);
        } else if (tag == ENTRY_SENT || tag == ENTRY_FIRST) {
            CRunRecord::Part part;
            if (!ReadPart(body, part))
                break;
            if (tag == ENTRY_SENT)
                pending.push_back(std::move(part));
            else
                out.firsts.push_back(std::move(part));
        } else if (tag == ENTRY_REFUSED) {
            if (!ReadList(body, out.refused))
                break;
        } else if (tag == ENTRY_GIVENBACK) {
            quint32 n = 0;
            if (!body.ReadU32(n))
                break;
            for (; n > 0 && !pending.empty(); --n)
                pending.pop_back();
        } else if (tag == ENTRY_MARKED && !pending.empty()) {
            out.lastMarked = std::move(pending.front());
            pending.pop_front();
        } else if (tag == ENTRY_END) {
            std::vector<CRunRecord::Text> final;
            if (!ReadEnd(body, final))
                break;
            out.final = std::move(final);
            out.ended = true;
        }
    }
    out.parts.assign(std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
    return haveRun;
}

QByteArray NoteBytes(const EndedNote& note)
{
    CRecordWriter body;
    WriteBlob(body, note.key);
    WriteTime(body, note.began);
    body.WriteString(note.job);
    body.WriteString(note.jobId);
    WriteList(body, note.values);
    body.WriteString(note.ranges);
    body.WriteU8(note.open ? 1 : 0);
    body.WriteU8(note.saved ? 1 : 0);
    // The kind follows held: an earlier program reads the held blob and passes over the kind.
    if (!note.held.isEmpty() || note.kind != 0)
        WriteBlob(body, note.held);
    if (note.kind != 0)
        body.WriteU8(note.kind);
    CRecordWriter head;
    head.WriteU32(ENDED_MAGIC);
    head.WriteU32(ENDED_VERSION);
    return head.GetData() + Entry(ENTRY_ENDED, body.GetData());
}

bool ReadNoteBytes(const QByteArray& data, EndedNote& note)
{
    CRecordReader r(data);
    quint32 magic = 0, version = 0, tag = 0;
    CRecordReader body;
    if (!r.ReadU32(magic) || !r.ReadU32(version) || magic != ENDED_MAGIC || version != ENDED_VERSION
        || !NextEntry(data, r, tag, body) || tag != ENTRY_ENDED)
        return false;
    quint8 open = 0, saved = 0;
    if (!ReadBlob(body, note.key) || !ReadTime(body, note.began) || !body.ReadString(note.job, body.GetRemain())
        || !body.ReadString(note.jobId, body.GetRemain()) || !ReadList(body, note.values)
        || !body.ReadString(note.ranges, body.GetRemain()) || !body.ReadU8(open) || !body.ReadU8(saved)
        || (body.GetRemain() > 0 && !ReadBlob(body, note.held)) || (body.GetRemain() > 0 && !body.ReadU8(note.kind)))
        return false;
    note.open = open != 0;
    note.saved = saved != 0;
    return true;
}

} // namespace runbytes
