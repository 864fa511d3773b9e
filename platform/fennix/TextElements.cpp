#include "platform/fennix/DateCode.h"
#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/ExcelReader.h"
#include "platform/fennix/TextElementIo.h"
#include "platform/fennix/VarText.h"

#include <QFile>
#include <QStringDecoder>

#include <QCalendar>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSerialPort>

#include <algorithm>
#include <array>

namespace {

constexpr quint32 DATE_RECORD_PARTS = 0xFFFF'FFFEu;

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
        if (!book.Open(path))
            return false;
        fields = book.GetFieldNames();
        return true;
    }
    bool ReadColumn(const QString& path, const QString& field, QStringList& values) override
    {
        CExcelReader book;
        if (!book.Open(path) || !book.GetFieldNames().contains(field))
            return false;
        values.clear();
        const int rows = book.GetRowCount();
        for (int row = 0; row < rows; ++row) {
            QString v;
            if (!book.GetValue(row, field, v))
                return false;
            values.push_back(v);
        }
        return true;
    }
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

constexpr qint64 MAX_TEXT_FILE = 64 << 20;

// The lines of a text file: UTF-8 when valid, else the legacy single-byte code page.
bool ReadTextLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > MAX_TEXT_FILE)
        return false;
    const QByteArray data = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        QStringDecoder legacy("windows-1252");
        text = legacy.isValid() ? legacy.decode(data) : QString::fromLatin1(data);
    }
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    text.remove(QLatin1Char('\r'));
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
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
        m_bUserDefine = other.m_bUserDefine;
        m_bCalendar = other.m_bCalendar;
        std::copy(std::begin(other.m_strNames), std::end(other.m_strNames), std::begin(m_strNames));
    }
    return *this;
}

QString CTextElementDate::GetText() const
{
    if (m_nDatePart == DATEPART_CODE)
        return m_pDate->GetDateText(m_nOffsetKind, m_nOffset);
    return GetTextAt(gf_OffsetDate(gf_DateNow(), m_nOffsetKind, m_nOffset));
}

QString CTextElementDate::GetTextAt(const QDateTime& t) const
{
    if (m_nDatePart == DATEPART_CODE)
        return m_pDate->Format(t);
    const QDate d = t.date();
    int year = d.year(), month = d.month(), day = d.day(), dayOfYear = d.dayOfYear(), week = d.weekNumber();
    if (m_bCalendar) {
        const QCalendar persian(QCalendar::System::Jalali);
        const QCalendar::YearMonthDay p = persian.partsFromDate(d);
        year = p.year;
        month = p.month;
        day = p.day;
        dayOfYear = int(persian.dateFromParts(p.year, 1, 1).daysTo(d)) + 1;
        week = (dayOfYear - 1) / 7 + 1;
    }
    const bool lead = !(GetFlags() & TEXTELEM_FLAG_NOLEADZERO);
    auto num = [lead](int v, int width) {
        return lead ? QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')) : QString::number(v);
    };
    auto named = [this](int value, const QString& number) {
        const int i = value - 1;
        return i >= 0 && i < TEXTDATE_NAMES && !m_strNames[i].isEmpty() ? m_strNames[i] : number;
    };
    switch (m_nDatePart) {
    case DATEPART_YEAR4: {
        const int i = year - TEXTDATE_FIRSTYEAR;
        if (m_bUserDefine && i >= 0 && i < TEXTDATE_YEARNAMES && !m_strNames[i].isEmpty())
            return m_strNames[i];
        return QString::number(year);
    }
    case DATEPART_YEAR2: return num(year % 100, 2);
    case DATEPART_MONTH: return named(month, num(month, 2));
    case DATEPART_DAY: return named(day, num(day, 2));
    case DATEPART_DAYOFYEAR: return num(dayOfYear, 3);
    case DATEPART_DAYOFWEEK: return named(d.dayOfWeek(), QString::number(d.dayOfWeek()));
    case DATEPART_WEEK: return named(week, num(week, 2));
    default: return QString();
    }
}

int CTextElementDate::Write(CRecordWriter& w) const
{
    WriteBase(w);
    // The part values lead, behind a mark no string length can take; older records have none.
    w.WriteU32(DATE_RECORD_PARTS);
    w.WriteI32(m_nDatePart);
    w.WriteI32(m_bUserDefine);
    w.WriteI32(m_bCalendar);
    for (const QString& n : m_strNames)
        w.WriteString(n);
    const CDateCode& d = *m_pDate;
    for (const QString* t : {&d.m_strName, &d.m_strFormat, &d.m_strAM, &d.m_strPM})
        w.WriteString(*t);
    w.WriteI32(d.m_nFlag);
    for (const QString& n : d.m_strNum)
        w.WriteString(n);
    w.WriteI32(m_nOffsetKind);
    w.WriteI32(m_nOffset);
    return 1;
}

int CTextElementDate::Read(CRecordReader& r)
{
    CTextElementDate t;
    if (!t.ReadBase(r))
        return 0;
    // Older documents' records start with the format's name: their element prints the whole
    // format (DATEPART_CODE).
    CRecordReader probe = r;
    quint32 mark = 0;
    if (probe.ReadU32(mark) && mark == DATE_RECORD_PARTS) {
        r = probe;
        if (!r.ReadI32(t.m_nDatePart) || !r.ReadI32(t.m_bUserDefine) || !r.ReadI32(t.m_bCalendar))
            return 0;
        for (QString& n : t.m_strNames)
            if (!textelem::ReadStr(r, n))
                return 0;
    }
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
    QString value = m_strText;
    const QString caption = m_strPrompt.isEmpty() ? QStringLiteral("Input") : m_strPrompt;
    if (gf_DlgInputOne(value, caption, m_strPrompt, QString()) != IDOK || !IsTextValid(value))
        return 0;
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

bool CTextElementFile::ReadLines(QStringList& lines) const
{
    lines.clear();
    if (m_nFileKind != TEXTFILE_EXCEL)
        return ReadTextLines(m_strPath, lines);
    CExcelCellSource* src = ExcelSource();
    return src && !m_strPath.isEmpty() && !m_strFieldName.isEmpty() && src->ReadColumn(m_strPath, m_strFieldName, lines);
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
    m_nCurLine = std::max(0, m_nCurLine + m_nIncrement);
    QStringList lines;
    if (m_bAutoReset && ReadLines(lines) && m_nCurLine >= lines.size())
        m_nCurLine = 0;
    return 1;
}

int CTextElementFile::StepBack()
{
    if (m_bReadAllLines && m_nFileKind == TEXTFILE_TXT)
        return 0;
    m_nCurLine = std::max(0, m_nCurLine - m_nIncrement);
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
        || !textelem::ReadStr(r, t.m_strAllowed))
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
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return 1;
    };
    const QString device = gf_GetComPortDevice(m_nPort);
    if (device.isEmpty())
        return fail(QStringLiteral("COM%1").arg(m_nPort));
    QSerialPort port(device);
    port.setBaudRate(m_nBaudRate);
    port.setDataBits(m_nDataBits >= 5 && m_nDataBits <= 8 ? QSerialPort::DataBits(m_nDataBits) : QSerialPort::Data8);
    const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                            QSerialPort::MarkParity, QSerialPort::SpaceParity};
    port.setParity(m_nParity >= COMPARITY_NONE && m_nParity <= COMPARITY_SPACE ? parities[m_nParity]
                                                                               : QSerialPort::NoParity);
    port.setStopBits(m_nStopBits == COMSTOP_TWO       ? QSerialPort::TwoStop
                     : m_nStopBits == COMSTOP_ONEHALF ? QSerialPort::OneAndHalfStop
                                                      : QSerialPort::OneStop);
    if (!port.open(QIODevice::ReadWrite))
        return fail(device);
    if (!m_strRequest.isEmpty()) {
        port.write(m_strRequest.toUtf8());
        port.waitForBytesWritten(m_nTimeoutMs);
    }
    // One line within the time-out and the length bound; nothing else counts as an answer.
    // A Unicode answer comes in two-byte units, its line feed too.
    const bool wide = GetFlags() & TEXTELEM_FLAG_UNICODE;
    const int unit = wide ? 2 : 1;
    const int maxLen = std::clamp(m_nMaxLength, 1, 4096);
    const int maxBytes = (maxLen + 2) * unit;
    auto lineEnd = [&](const QByteArray& b) {
        for (qsizetype i = 0; i + unit <= b.size(); i += unit)
            if (b[i] == '\n' && (!wide || b[i + 1] == '\0'))
                return i;
        return qsizetype(-1);
    };
    QByteArray line;
    QDeadlineTimer deadline(std::max(1, m_nTimeoutMs));
    while (lineEnd(line) < 0) {
        if (line.size() >= maxBytes)
            return fail(device);
        if (port.bytesAvailable() <= 0 && !port.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (deadline.hasExpired())
                return fail(device);
            continue;
        }
        line += port.read(maxBytes - line.size());
    }
    line.truncate(lineEnd(line));
    QString text = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(line.constData()), line.size() / 2)
                        : QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty() || text.size() > maxLen)
        return fail(device);
    for (const QChar c : text)
        if (m_strAllowed.isEmpty() ? !c.isPrint() : !m_strAllowed.contains(c))
            return fail(device);
    m_strText = text;
    m_tLastRead = QDateTime::currentSecsSinceEpoch();
    return 0;
}
