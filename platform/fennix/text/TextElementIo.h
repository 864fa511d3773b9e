#pragma once

// Field helpers of the text elements' Write and Read (their own records; every string bounded),
// the range of the line indexes they step, and what host elements share in reading their peers.

#include "platform/fennix/records/RecordReader.h"
#include "platform/fennix/records/RecordWriter.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace textelem {

// The last 0-based line (row) index a text holds: far past the end of any file it reads, and
// its 1-based number still an int.
constexpr int MAX_LINE_INDEX = INT_MAX - 1;

// index moved by delta lines, held within 0 and MAX_LINE_INDEX, so a step never wraps round.
inline int StepLineIndex(int index, qint64 delta)
{
    return int(std::clamp<qint64>(qint64(index) + delta, 0, MAX_LINE_INDEX));
}

// A line index a document may hold.
inline bool IsLineIndex(qint64 index)
{
    return index >= 0 && index <= MAX_LINE_INDEX;
}

constexpr qint64 MAX_STRING = 1 << 16;
constexpr int MAX_LIST = 4096;

inline void WriteI64(CRecordWriter& w, qint64 v)
{
    w.WriteU32(quint32(quint64(v) & 0xffffffffu));
    w.WriteI32(qint32(v >> 32));
}

inline int ReadI64(CRecordReader& r, qint64& v)
{
    quint32 lo = 0;
    qint32 hi = 0;
    if (!r.ReadU32(lo) || !r.ReadI32(hi))
        return 0;
    v = (qint64(hi) << 32) | qint64(lo);
    return 1;
}

inline int ReadStr(CRecordReader& r, QString& s)
{
    return r.ReadString(s, MAX_STRING);
}

inline void WriteList(CRecordWriter& w, const QStringList& list)
{
    w.WriteI32(qint32(list.size()));
    for (const QString& s : list)
        w.WriteString(s);
}

inline int ReadList(CRecordReader& r, QStringList& list)
{
    qint32 n = 0;
    if (!r.ReadI32(n) || n < 0 || n > MAX_LIST)
        return 0;
    QStringList out;
    for (qint32 i = 0; i < n; ++i) {
        QString s;
        if (!ReadStr(r, s))
            return 0;
        out << s;
    }
    list = out;
    return 1;
}

// The characters of text that allowed holds; with none given, the printable ones when
// printableWhenNone, else all of them. keepBreaks keeps line feeds (rows joined by them).
inline QString KeepAllowed(const QString& text, const QString& allowed, bool printableWhenNone, bool keepBreaks)
{
    if (allowed.isEmpty() && !printableWhenNone)
        return text;
    QString out;
    for (QChar c : text)
        if ((allowed.isEmpty() ? c.isPrint() : allowed.contains(c)) || (keepBreaks && c == QLatin1Char('\n')))
            out += c;
    return out;
}

// How long after an answer the lines a peer sends still belong to it (a device's status line
// after its answer): the next request is sent only once this has passed.
constexpr int LATE_LINE_MS = 500;

// Until when lines belong to an answer taken now.
inline QDeadlineTimer LateLinesAfterAnswer()
{
    return QDeadlineTimer(LATE_LINE_MS, Qt::PreciseTimer);
}

// Reads and drops what device receives until lateLines has passed; false when the marking's
// stop ends the wait first.
bool DropLateLines(QIODevice& device, const QDeadlineTimer& lateLines);

// A host's answer: UTF-16 (little-endian) with the Unicode switch, else UTF-8.
inline QString DecodeAnswer(const QByteArray& data, bool unicode)
{
    if (!unicode)
        return QString::fromUtf8(data);
    QString text;
    text.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text.append(QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8))));
    return text;
}

} // namespace textelem
