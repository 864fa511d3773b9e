#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/text/ExcelReader.h"
#include "platform/fennix/config/FileRead.h"
#include "platform/fennix/text/LegacyCodePage.h"
#include "platform/fennix/text/TextElementIo.h"
#include "platform/fennix/text/VarText.h"

#include <QCalendar>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>

#include <algorithm>
#include <array>

#include <sys/stat.h>

namespace {

std::array<QString, 8>& PortDevices()
{
    static std::array<QString, 8> devices;
    return devices;
}

// Cells of the first sheet of a workbook.
class CWorkbookCells : public CExcelCellSource
{
public:
    bool ReadFields(const QString& path, QStringList& fields) override
    {
        CExcelReader book;
        const bool ok = book.Open(path);
        m_strError = book.GetError();
        if (ok)
            fields = book.GetFieldNames();
        return ok;
    }
    bool ReadColumn(const QString& path, const QString& field, QStringList& values) override
    {
        // One marked part reads its column several times, and each read of the workbook runs
        // a process of its own: an unchanged file is not read again.
        const FileStamp stamp = StampOf(path);
        if (stamp.regular && m_last.stamp == stamp && m_last.path == path && m_last.field == field) {
            values = m_last.values;
            m_strError.clear();
            return true;
        }
        m_last = {};
        CExcelReader book;
        const bool ok = book.Open(path);
        m_strError = book.GetError();
        if (!ok || !book.GetFieldNames().contains(field))
            return false;
        values.clear();
        const int rows = book.GetRowCount();
        for (int row = 0; row < rows; ++row) {
            QString v;
            if (!book.GetValue(row, field, v))
                return false;
            values.push_back(v);
        }
        // Taken before the read: a file changed during it is read again next time.
        if (stamp.regular)
            m_last = {path, field, stamp, values};
        return true;
    }
    QString LastError() const override { return m_strError; }

private:
    struct FileStamp
    {
        bool regular = false;
        qint64 size = 0;
        qint64 sec = 0;
        qint64 nsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp StampOf(const QString& path)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return {};
        return {true, qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    }
    struct Column
    {
        QString path;
        QString field;
        FileStamp stamp;
        QStringList values;
    };
    Column m_last;
    QString m_strError;
};

CExcelCellSource*& InstalledExcelSource()
{
    static CExcelCellSource* source = nullptr;
    return source;
}

CExcelCellSource* ExcelSource()
{
    static CWorkbookCells workbook;
    CExcelCellSource* s = InstalledExcelSource();
    return s ? s : &workbook;
}

// Slices of a port wait: short enough that Stop is seen.
constexpr qint64 WAIT_SLICE_MS = 20;

// The lines of a text file (LegacyCodePage.h reads it).
bool ReadTextLines(const QString& path, QStringList& lines, QString* why)
{
    QString text;
    if (!gf_ReadTextFile(path, text, TEXT_FILE_MAX_BYTES, why))
        return false;
    lines = gf_TextLines(text);
    return true;
}

} // namespace

CTextElementDate::CTextElementDate() : CTextElementKind(TEXTELEM_DATE), m_pDate(std::make_unique<CDateCode>(0)) {}
CTextElementDate::~CTextElementDate() = default;

CTextElementDate::CTextElementDate(const CTextElementDate& other)
    : CTextElementKind(other), m_pDate(std::make_unique<CDateCode>(*other.m_pDate))
{
    *this = other;
}

CTextElementDate& CTextElementDate::operator=(const CTextElementDate& other)
{
    if (this != &other) {
        CTextElementKind::operator=(other);
        *m_pDate = *other.m_pDate;
        m_nOffsetKind = other.m_nOffsetKind;
        m_nOffset = other.m_nOffset;
        m_nDatePart = other.m_nDatePart;
        std::copy(std::begin(other.m_strNames), std::end(other.m_strNames), std::begin(m_strNames));
        m_bUserDefine = other.m_bUserDefine;
        m_bCalendar = other.m_bCalendar;
    }
    return *this;
}

QString CTextElementDate::GetText() const
{
    if (m_nDatePart == DATEPART_FORMAT)
        return m_pDate->GetDateText(m_nOffsetKind, m_nOffset);
    QDate day = gf_DateNow().date();
    day = m_nOffsetKind == DATE_OFFSET_MONTH  ? day.addMonths(m_nOffset)
          : m_nOffsetKind == DATE_OFFSET_YEAR ? day.addYears(m_nOffset)
                                              : day.addDays(m_nOffset);
    QCalendar::YearMonthDay ymd(day.year(), day.month(), day.day());
    QDate yearStart(day.year(), 1, 1);
    if (m_bCalendar) {
        const PersianDate p = gf_PersianFromDate(day);
        if (!p.IsValid())
            return QString();
        ymd = QCalendar::YearMonthDay(p.year, p.month, p.day);
        yearStart = gf_DateFromPersian(p.year, 1, 1);
    }
    const int dayOfYear = int(day.toJulianDay() - yearStart.toJulianDay()) + 1;
    const int week = m_bCalendar ? (dayOfYear - 1) / 7 + 1 : day.weekNumber();
    int value = 0, width = 2;
    bool named = true;
    switch (m_nDatePart) {
    case DATEPART_YEAR4: value = ymd.year, width = 4, named = m_bUserDefine != 0; break;
    case DATEPART_YEAR2: value = ymd.year % 100, named = false; break;
    case DATEPART_MONTH: value = ymd.month; break;
    case DATEPART_DAY: value = ymd.day; break;
    case DATEPART_DAYOFYEAR: value = dayOfYear, width = 3, named = false; break;
    case DATEPART_DAYOFWEEK: value = day.dayOfWeek(), width = 1; break;
    case DATEPART_WEEK: value = week; break;
    default: return QString();
    }
    const int name = m_nDatePart == DATEPART_YEAR4 ? value - 2001 : value - 1;
    if (named && name >= 0 && name < NAME_COUNT && !m_strNames[name].isEmpty())
        return m_strNames[name];
    if (GetFlags() & TEXTELEM_FLAG_NOLEADZERO)
        width = 1;
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

int CTextElementDate::Write(CRecordWriter& w) const
{
    WriteBase(w);
    const CDateCode& d = *m_pDate;
    for (const QString* t : {&d.m_strName, &d.m_strFormat, &d.m_strAM, &d.m_strPM})
        w.WriteString(*t);
    w.WriteI32(d.m_nFlag);
    for (const QString& n : d.m_strNum)
        w.WriteString(n);
    w.WriteI32(m_nOffsetKind);
    w.WriteI32(m_nOffset);
    w.WriteI32(m_nDatePart);
    for (const QString& n : m_strNames)
        w.WriteString(n);
    w.WriteI32(m_bUserDefine);
    w.WriteI32(m_bCalendar);
    return 1;
}

int CTextElementDate::Read(CRecordReader& r)
{
    CTextElementDate t;
    if (!t.ReadBase(r))
        return 0;
    CDateCode& d = *t.m_pDate;
    for (QString* s : {&d.m_strName, &d.m_strFormat, &d.m_strAM, &d.m_strPM})
        if (!textelem::ReadStr(r, *s))
            return 0;
    if (!r.ReadI32(d.m_nFlag))
        return 0;
    for (QString& n : d.m_strNum)
        if (!textelem::ReadStr(r, n))
            return 0;
    if (!r.ReadI32(t.m_nOffsetKind) || !r.ReadI32(t.m_nOffset))
        return 0;
    if (r.IsAtEnd()) {
        // Saved before the date parts: the element keeps giving its format.
        t.m_nDatePart = DATEPART_FORMAT;
    } else {
        if (!r.ReadI32(t.m_nDatePart) || t.m_nDatePart < DATEPART_FORMAT || t.m_nDatePart > DATEPART_WEEK)
            return 0;
        for (QString& n : t.m_strNames)
            if (!textelem::ReadStr(r, n))
                return 0;
        if (!r.ReadI32(t.m_bUserDefine) || !r.ReadI32(t.m_bCalendar))
            return 0;
    }
    *this = t;
    return 1;
}

int CTextElementCom::Write(CRecordWriter& w) const
{
    WriteBase(w);
    for (int v : {m_nPort, int(m_nBaudRate), m_nDataBits, m_nParity, m_nStopBits, m_nTimeoutMs, m_nMaxLength})
        w.WriteI32(v);
    w.WriteString(m_strRequest);
    w.WriteString(m_strAllowed);
    textelem::WriteI64(w, m_tLastRead);
    w.WriteString(m_strText);
    w.WriteI32(m_bUnicode);
    return 1;
}

int CTextElementCom::Read(CRecordReader& r)
{
    CTextElementCom t;
    if (!t.ReadBase(r))
        return 0;
    for (int* v : {&t.m_nPort, &t.m_nBaudRate, &t.m_nDataBits, &t.m_nParity, &t.m_nStopBits, &t.m_nTimeoutMs, &t.m_nMaxLength})
        if (!r.ReadI32(*v))
            return 0;
    if (!textelem::ReadStr(r, t.m_strRequest) || !textelem::ReadStr(r, t.m_strAllowed)
        || !textelem::ReadI64(r, t.m_tLastRead) || !textelem::ReadStr(r, t.m_strText))
        return 0;
    if (r.IsAtEnd()) {
        // Written before the Unicode switch, when the stop bits were counted (1 or 2).
        t.m_nStopBits = t.m_nStopBits == 2 ? 2 : 0;
    } else if (!r.ReadI32(t.m_bUnicode)) {
        return 0;
    }
    *this = t;
    return 1;
}

int CTextElementKeyboard::Write(CRecordWriter& w) const
{
    WriteBase(w);
    w.WriteString(m_strPrompt);
    w.WriteString(m_strAllowed);
    w.WriteI32(m_bFixedCount);
    w.WriteI32(m_nCharCount);
    w.WriteI32(m_bPenParam);
    w.WriteString(m_strPenParam);
    w.WriteString(m_strText);
    return 1;
}

int CTextElementKeyboard::Read(CRecordReader& r)
{
    CTextElementKeyboard t;
    if (!t.ReadBase(r) || !textelem::ReadStr(r, t.m_strPrompt) || !textelem::ReadStr(r, t.m_strAllowed)
        || !r.ReadI32(t.m_bFixedCount) || !r.ReadI32(t.m_nCharCount) || !r.ReadI32(t.m_bPenParam)
        || !textelem::ReadStr(r, t.m_strPenParam) || !textelem::ReadStr(r, t.m_strText))
        return 0;
    *this = t;
    return 1;
}

int CTextElementKeyboard::IsTextValid(const QString& text) const
{
    if (m_bFixedCount && text.size() != m_nCharCount)
        return 0;
    if (!m_strAllowed.isEmpty())
        for (QChar c : text)
            if (!m_strAllowed.contains(c))
                return 0;
    return 1;
}

int CTextElementKeyboard::SendAskCmd()
{
    m_bAnswered = false;
    m_bCancelled = false;
    m_strError.clear();
    QString value = m_strText;
    if (!gf_AskOperatorText(value, m_strPrompt)) {
        m_bCancelled = true;
        return 0;
    }
    if (!IsTextValid(value)) {
        m_strError = value;
        return 0;
    }
    m_strText = value;
    m_bAnswered = true;
    return 1;
}

void gf_SetExcelCellSource(CExcelCellSource* source)
{
    InstalledExcelSource() = source;
}

CExcelCellSource* gf_GetExcelCellSource()
{
    return ExcelSource();
}

void gf_ReadExcelFields(const QString& path, QStringList& fields)
{
    fields.clear();
    if (CExcelCellSource* src = ExcelSource(); src && !path.isEmpty() && !src->ReadFields(path, fields))
        fields.clear();
}

bool CTextElementFile::ReadLines(QStringList& lines, QString* why) const
{
    lines.clear();
    if (m_nFileKind != TEXTFILE_EXCEL)
        return ReadTextLines(m_strPath, lines, why);
    CExcelCellSource* src = ExcelSource();
    if (!src || m_strPath.isEmpty() || m_strFieldName.isEmpty())
        return false;
    if (src->ReadColumn(m_strPath, m_strFieldName, lines))
        return true;
    if (why)
        *why = src->LastError();
    return false;
}

QString CTextElementFile::GetStr(int, int) const
{
    QStringList lines;
    if (!ReadLines(lines) || lines.isEmpty())
        return QString();
    if (m_bReadAllLines && m_nFileKind == TEXTFILE_TXT)
        return lines.join(QLatin1Char('\n'));
    int line = m_nCurLine;
    if (line >= lines.size() && m_bAutoReset)
        line %= int(lines.size());
    return line >= 0 && line < lines.size() ? lines[line] : QString();
}

int CTextElementFile::StepNext()
{
    if (m_bReadAllLines && m_nFileKind == TEXTFILE_TXT)
        return 0;
    m_nCurLine = textelem::StepLineIndex(m_nCurLine, m_nIncrement);
    QStringList lines;
    if (m_bAutoReset && ReadLines(lines) && m_nCurLine >= lines.size())
        m_nCurLine = 0;
    return 1;
}

int CTextElementFile::StepBack()
{
    if (m_bReadAllLines && m_nFileKind == TEXTFILE_TXT)
        return 0;
    // Back over the wrap of an auto reset: the last line the increments reach from line 0.
    QStringList lines;
    if (m_nCurLine == 0 && m_bAutoReset && m_nIncrement > 0 && ReadLines(lines) && !lines.isEmpty()) {
        m_nCurLine = int((lines.size() - 1) / m_nIncrement) * m_nIncrement;
        return 1;
    }
    m_nCurLine = textelem::StepLineIndex(m_nCurLine, -qint64(m_nIncrement));
    return 1;
}

int CTextElementFile::Write(CRecordWriter& w) const
{
    WriteBase(w);
    for (int v : {m_nFileKind, GetFlags32(), m_nCurLine, m_nIncrement})
        w.WriteI32(v);
    w.WriteString(m_strPath);
    w.WriteString(m_strFieldName);
    w.WriteString(m_strAllowed);
    return 1;
}

int CTextElementFile::Read(CRecordReader& r)
{
    CTextElementFile t;
    int flags = 0;
    if (!t.ReadBase(r) || !r.ReadI32(t.m_nFileKind) || !r.ReadI32(flags) || !r.ReadI32(t.m_nCurLine)
        || !r.ReadI32(t.m_nIncrement) || !textelem::ReadStr(r, t.m_strPath) || !textelem::ReadStr(r, t.m_strFieldName)
        || !textelem::ReadStr(r, t.m_strAllowed) || !textelem::IsLineIndex(t.m_nCurLine))
        return 0;
    t.SetFlags32(flags);
    *this = t;
    return 1;
}

std::unique_ptr<CTextElement> DynamicCreateTextElement(int type)
{
    switch (type) {
    case TEXTELEM_FIXED: return std::make_unique<CTextElementStr>();
    case TEXTELEM_DATE: return std::make_unique<CTextElementDate>();
    case TEXTELEM_SERIAL: return std::make_unique<CTextElementSerialNo>();
    case TEXTELEM_COMPORT: return std::make_unique<CTextElementCom>();
    case TEXTELEM_FILE: return std::make_unique<CTextElementFile>();
    case TEXTELEM_KEYBOARD: return std::make_unique<CTextElementKeyboard>();
    case TEXTELEM_TIME: return std::make_unique<CTextElementTime>();
    case TEXTELEM_TCP: return std::make_unique<CTextElementTcp>();
    case TEXTELEM_SQL: return std::make_unique<CTextElementSql>();
    default: return nullptr;
    }
}

void gf_SetComPortDevice(int port, const QString& device)
{
    if (port >= 1 && port <= 8)
        PortDevices()[size_t(port - 1)] = device;
}

QString gf_GetComPortDevice(int port)
{
    if (port < 1 || port > 8)
        return QString();
    const QString& d = PortDevices()[size_t(port - 1)];
    return d.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : d;
}

int CTextElementCom::ReadAnswer(QString* error)
{
    const QString device = gf_GetComPortDevice(m_nPort);
    auto fail = [&](const QString& why) {
        if (error)
            *error = (device.isEmpty() ? QStringLiteral("COM%1").arg(m_nPort) : device) + QStringLiteral(": ") + why;
        return 1;
    };
    if (device.isEmpty())
        return fail(QStringLiteral("no such port"));
    QSerialPort port(device);
    port.setBaudRate(m_nBaudRate);
    port.setDataBits(m_nDataBits >= 5 && m_nDataBits <= 8 ? QSerialPort::DataBits(m_nDataBits) : QSerialPort::Data8);
    static constexpr QSerialPort::Parity PARITIES[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                       QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                       QSerialPort::SpaceParity};
    port.setParity(m_nParity >= 0 && m_nParity <= 4 ? PARITIES[m_nParity] : QSerialPort::NoParity);
    port.setStopBits(m_nStopBits == 2   ? QSerialPort::TwoStop
                     : m_nStopBits == 1 ? QSerialPort::OneAndHalfStop
                                        : QSerialPort::OneStop);
    if (!port.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("cannot be opened (%1)").arg(port.errorString()));
    // What the device sent before this request (a late answer, a line after an answer) is no
    // answer to it: the port keeps it while closed.
    if (!textelem::DropLateLines(port, m_lateLines))
        return fail(QStringLiteral("no answer"));
    port.clear(QSerialPort::Input);
    if (!m_strRequest.isEmpty()) {
        QByteArray request;
        if (m_bUnicode) {
            for (const QChar c : m_strRequest)
                request.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        } else {
            request = m_strRequest.toUtf8();
        }
        port.write(request);
        port.waitForBytesWritten(m_nTimeoutMs);
    }
    // One line within the time-out and the length bound; nothing else counts as an answer.
    const int maxLen = std::clamp(m_nMaxLength, 1, 4096);
    const int unit = m_bUnicode ? 2 : 1;
    const QString tooLong = QStringLiteral("answer longer than %1 characters").arg(maxLen);
    auto lineEnd = [&](const QByteArray& b) {
        for (qsizetype i = 0; i + unit <= b.size(); i += unit)
            if (b[i] == '\n' && (unit == 1 || b[i + 1] == 0))
                return i;
        return qsizetype(-1);
    };
    QByteArray line;
    QDeadlineTimer deadline(std::max(1, m_nTimeoutMs));
    while (lineEnd(line) < 0) {
        if (line.size() > (maxLen + 1) * unit)
            return fail(tooLong);
        if (port.bytesAvailable() <= 0 && !port.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, WAIT_SLICE_MS)))) {
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
                return fail(port.errorString());
            if (deadline.hasExpired() || gf_IsHostWaitCancelled())
                return fail(line.isEmpty() ? QStringLiteral("no answer within %1 ms").arg(m_nTimeoutMs)
                                           : QStringLiteral("answer without a line end within %1 ms").arg(m_nTimeoutMs));
            QCoreApplication::processEvents();
            continue;
        }
        line += port.read((maxLen + 2) * unit - line.size());
    }
    line.truncate(lineEnd(line));
    QString text = textelem::DecodeAnswer(line, m_bUnicode);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty())
        return fail(QStringLiteral("empty answer"));
    if (text.size() > maxLen)
        return fail(tooLong);
    for (const QChar c : text)
        if (m_strAllowed.isEmpty() ? !c.isPrint() : !m_strAllowed.contains(c))
            return fail(QStringLiteral("answer holds characters that are not allowed"));
    m_strText = text;
    m_tLastRead = QDateTime::currentSecsSinceEpoch();
    m_lateLines = textelem::LateLinesAfterAnswer();
    return 0;
}
