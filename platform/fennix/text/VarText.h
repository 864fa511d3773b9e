#pragma once

// What a text whose content changes from part to part offers the marking runs. Text kinds
// implement it beside CEntity; the runs find it with dynamic_cast.

#include "platform/fennix/text/SerialSeries.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CEntity;

class CRecordWriter;
class CRecordReader;

// Kinds of the elements of a text with elements.
enum TextElementType {
    TEXTELEM_FIXED = 1,
    TEXTELEM_SERIAL = 2,
    TEXTELEM_DATE = 3,
    TEXTELEM_TIME = 4,
    TEXTELEM_TCP = 5,
    TEXTELEM_COMPORT = 6,
    TEXTELEM_FILE = 7,
    TEXTELEM_KEYBOARD = 8,
    TEXTELEM_SQL = 9,
};

// Flags every element carries.
enum TextElementFlag {
    TEXTELEM_FLAG_NOLEADZERO = 1,
    TEXTELEM_FLAG_USERNAME = 2,
    TEXTELEM_FLAG_CHANGELINE = 4,
};

// One piece of a text with elements. A kind without a class of its own stays a bare element
// that keeps its kind and flags and gives an empty string.
class CTextElement
{
public:
    explicit CTextElement(int type) : m_nType(quint16(type)) {}
    virtual ~CTextElement() = default;
    int GetType() const { return m_nType; }
    quint16 GetFlags() const { return m_nFlags; }
    void SetFlags(quint16 flags) { m_nFlags = flags; }

    // The element's present text (mode and flag are the kind's own; 0, 0 for the list caption).
    virtual QString GetStr(int mode = 0, int flag = 0) const;
    // A copy of the same kind with all values.
    virtual std::unique_ptr<CTextElement> GetCopy() const;
    // Takes other's values when it is of the same kind; 0 otherwise, nothing changed.
    virtual int Copy(const CTextElement& other);
    // The element's own values (kind and flags included); Read returns 0 on a short or bad
    // record and leaves the element as it was.
    virtual int Write(CRecordWriter& w) const;
    virtual int Read(CRecordReader& r);
    // Every character the element can produce (fonts that need the set ahead of marking).
    virtual QString GetAllUserChar() const { return GetStr(); }
    // Elements that ask a host (network, serial port, database) before each part.
    virtual bool IsMustConnectHost() const { return false; }
    virtual int Connect() { return 1; }
    virtual int SendAskCmd() { return 1; }
    virtual bool IsAnswered() const { return true; }
    // How long a host element's answer may take (0: SendAskCmd answers before it returns), and
    // why the last ask failed.
    virtual int GetTimeoutMs() const { return 0; }
    virtual QString GetError() const { return QString(); }
    // Moves on to the next part's value, or one part back (serial numbers, file lines).
    virtual int StepNext() { return 0; }
    virtual int StepBack() { return 0; }

protected:
    // Kind and flags, for the kinds' own Write and Read.
    void WriteBase(CRecordWriter& w) const;
    int ReadBase(CRecordReader& r);

private:
    quint16 m_nType;
    quint16 m_nFlags = 0;
};

// The copy operations of a kind with value semantics.
template <class T>
class CTextElementKind : public CTextElement
{
public:
    using CTextElement::CTextElement;
    std::unique_ptr<CTextElement> GetCopy() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    int Copy(const CTextElement& other) override
    {
        const T* o = other.GetType() == GetType() ? dynamic_cast<const T*>(&other) : nullptr;
        if (!o || o == this)
            return o ? 1 : 0;
        static_cast<T&>(*this) = *o;
        return 1;
    }
};

// Number systems of a serial number.
enum { SNMODE_DEC = 0, SNMODE_HEX = 1, SNMODE_HEXLOWER = 2, SNMODE_USER = 0x1000 };
// Marks per number, of serial elements and plain serial texts alike, are 1 to this.
enum { SN_MAX_MARKSPER = 10000 };

// A serial number. Start, current and limit are written in the element's number system: decimal,
// hexadecimal (either case is read; mode 1 writes upper, 2 lower case) or a user digit set (digit
// 0 first; a digit may be several characters). Values keep the width of the start number with
// leading digit 0, which TEXTELEM_FLAG_NOLEADZERO drops from the marked text. An empty or invalid
// limit means no limit.
class CTextElementSerialNo : public CTextElementKind<CTextElementSerialNo>
{
public:
    CTextElementSerialNo() : CTextElementKind(TEXTELEM_SERIAL) {}
    QString GetStr(int = 0, int = 0) const override;
    QString GetAllUserChar() const override;
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    // After each mark: marks-per marks use one value; then the next value of the series. A
    // value without a next one stays used up. 1 when the value moved.
    int StepNext() override;
    // The exact inverse of StepNext (a daily reset is not undone).
    int StepBack() override;
    // Before a mark: a due daily reset applies; 0 when the current value may be marked, else 1
    // with the operator's message (no number, every value filtered, or used up with no value
    // after it).
    int PrepareValue(qint64 now, QString& message);
    // Copy nSteps of an array of nTotal copies: nSteps values on (filters and limit as marking
    // has them), the increment times nTotal, no marks made of the value. Returns 1.
    int StepArrayCopy(int nSteps, int nTotal);
    // Start, limit, increment, filters and the range of the number system.
    SerialSeries GetSeries() const;
    // Adds the increment to the current value; at the limit the value goes back to the start.
    // A value past what the digits write is not made: the current one stays.
    void IncrementSn();
private:
    // One mark on (1) or back (-1); a SerialMarkResult.
    int StepMark(int dir);

public:
    // Non-zero when text is a number in the present mode (and digit set).
    int IsStrValid(const QString& text) const;
    // Releases the user digit set.
    void Destroy() { m_strUserDigits.clear(); }
    // A reset entry due at now goes back to the start (count 0) and moves on by whole days past
    // now. Returns 1 when the value was reset.
    int ApplyDailyReset(qint64 now);

    // Value of text in the present mode; false when it is no number.
    bool ToValue(const QString& text, qint64& value) const;
    // value in the present mode, at least width digits.
    QString FromValue(qint64 value, int width) const;

    QString m_strStart = QStringLiteral("1");
    QString m_strCur = QStringLiteral("1");
    QString m_strLimit;
    int m_nIncrement = 1;
    int m_nMarksPerNumber = 1;
    int m_nCurMarkCount = 0;    // marks already made with the current value
    int m_nMode = SNMODE_DEC;
    QStringList m_strUserDigits;
    int m_bFilter = 0;
    QString m_strFilter[5];     // values holding one of these are skipped; empty: none
    qint64 m_tSaveTime = 0;     // seconds since 1970
    struct ResetEntry
    {
        qint64 m_tTime = 0;     // next reset moment, seconds since 1970
        int m_bOn = 0;
        int m_nReserved = 0;
        bool operator==(const ResetEntry&) const = default;
    };
    ResetEntry m_resets[3];
    // Where stepped values came from, so that StepBack retraces StepNext; not saved.
    SerialStepMemory m_stepMemory;
};

// Excel cells come from the workbook reader (ExcelReader.h) unless another source is installed.
class CExcelCellSource
{
public:
    virtual ~CExcelCellSource() = default;
    // The field names (first row) of the first sheet, in order; false when unreadable.
    virtual bool ReadFields(const QString& path, QStringList& fields) = 0;
    // The values under field, one per record, in order.
    virtual bool ReadColumn(const QString& path, const QString& field, QStringList& values) = 0;
    // Why the last read failed, for the operator (names the file); empty when there is no reason
    // beyond the file itself (a field the sheet lacks).
    virtual QString LastError() const { return {}; }
};
// Not owned; null goes back to the workbook reader.
void gf_SetExcelCellSource(CExcelCellSource* source);
CExcelCellSource* gf_GetExcelCellSource();
// The field names of an Excel file through the source (an unreadable file leaves fields empty).
void gf_ReadExcelFields(const QString& path, QStringList& fields);

// File kinds of a file element.
enum { TEXTFILE_TXT = 0, TEXTFILE_EXCEL = 1 };
// Flags of the file and database elements.
enum { TEXTSRC_AUTORESET = 1, TEXTSRC_READALL = 2 };

// A line of a text file or a cell of an Excel column, one record per part. The line index picks
// the line (record); past the last one auto reset starts again at the first, else the text is
// empty (the marking stops there, and at an empty line or cell). Read all joins every line.
class CTextElementFile : public CTextElementKind<CTextElementFile>
{
public:
    CTextElementFile() : CTextElementKind(TEXTELEM_FILE) {}
    QString GetStr(int = 0, int = 0) const override;
    QString GetAllUserChar() const override { return m_strAllowed.isEmpty() ? GetStr() : m_strAllowed; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    // The line index moves by the increment (read all stays); auto reset wraps past the end.
    int StepNext() override;
    int StepBack() override;
    int GetFlags32() const { return (m_bAutoReset ? TEXTSRC_AUTORESET : 0) | (m_bReadAllLines ? TEXTSRC_READALL : 0); }
    void SetFlags32(int f)
    {
        m_bAutoReset = (f & TEXTSRC_AUTORESET) ? 1 : 0;
        m_bReadAllLines = (f & TEXTSRC_READALL) ? 1 : 0;
    }
    // The lines (records) of the file; false when it cannot be read, with the operator's
    // message in why.
    bool ReadLines(QStringList& lines, QString* why = nullptr) const;

    int m_nFileKind = TEXTFILE_TXT;
    int m_bAutoReset = 0;
    int m_bReadAllLines = 0;
    int m_nCurLine = 0;         // 0-based
    int m_nIncrement = 1;       // lines per part
    QString m_strPath;
    QString m_strFieldName;     // Excel column
    QString m_strAllowed;
};

// A fixed part of a text.
class CTextElementStr : public CTextElementKind<CTextElementStr>
{
public:
    explicit CTextElementStr(const QString& text = QString()) : CTextElementKind(TEXTELEM_FIXED), m_strText(text) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    QString m_strText;
};

// The present date through a date format (DateCode.h), moved by an offset.
class CTextElementDate : public CTextElementKind<CTextElementDate>
{
public:
    enum { NAME_COUNT = 54 };
    CTextElementDate();
    CTextElementDate(const CTextElementDate& other);
    CTextElementDate& operator=(const CTextElementDate& other);
    ~CTextElementDate() override;
    QString GetStr(int = 0, int = 0) const override { return GetText(); }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    // The date part of the present day moved by the offset: the four-digit year, the two-digit
    // year, month, day of month (two digits), day of year (three), day of week (1 Monday to 7)
    // or week of year (two); one digit less with TEXTELEM_FLAG_NOLEADZERO. Name i replaces the
    // value i + 1 of the month, day and week parts when it is not empty, and the year 2001 + i
    // while user-define is on. The calendar switch counts years, months and days in the
    // Persian calendar. Part DATEPART_FORMAT (elements saved before the parts) gives m_pDate's
    // format.
    QString GetText() const;
    std::unique_ptr<class CDateCode> m_pDate;
    int m_nOffsetKind = 0;
    int m_nOffset = 0;
    int m_nDatePart = 0;     // DATEPART_*
    QString m_strNames[NAME_COUNT];
    int m_bUserDefine = 0;
    int m_bCalendar = 0;
};
enum {
    DATEPART_FORMAT = -1, DATEPART_YEAR4 = 0, DATEPART_YEAR2 = 1, DATEPART_MONTH = 2, DATEPART_DAY = 3,
    DATEPART_DAYOFYEAR = 4, DATEPART_DAYOFWEEK = 5, DATEPART_WEEK = 6,
};

// Kinds of a time element.
enum { TEXTTIME_HOUR24 = 0, TEXTTIME_HOUR12 = 1, TEXTTIME_MINUTE = 2, TEXTTIME_SECOND = 3, TEXTTIME_SECTION = 4 };
enum { TEXTTIME_SECTIONS = 24 };

// The present time (the date clock, gf_DateNow): hour on a 24- or 12-hour clock, minute or
// second in two digits (one with TEXTELEM_FLAG_NOLEADZERO), or the text of the first section
// whose span (start to end, both included, seconds after midnight) holds the moment; none
// gives an empty text.
class CTextElementTime : public CTextElementKind<CTextElementTime>
{
public:
    CTextElementTime() : CTextElementKind(TEXTELEM_TIME) {}
    QString GetStr(int = 0, int = 0) const override;
    QString GetAllUserChar() const override;
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    // "HH:MM:SS" of a section's ends; empty for a bad section.
    QString GetStartTimeStr(int section) const;
    QString GetEndTimeStr(int section) const;
    // The text at a moment given as seconds after midnight.
    QString GetStrAt(int secondOfDay) const;

    int m_nKind = TEXTTIME_HOUR24;
    QString m_strSecText[TEXTTIME_SECTIONS];
    qint32 m_nSecStart[TEXTTIME_SECTIONS] = {};
    qint32 m_nSecEnd[TEXTTIME_SECTIONS] = {};
};
// Splits seconds after midnight into hour, minute and second.
void gf_GetTime(int seconds, int& hour, int& minute, int& second);

// What the operator types for each part.
class CTextElementKeyboard : public CTextElementKind<CTextElementKeyboard>
{
public:
    CTextElementKeyboard() : CTextElementKind(TEXTELEM_KEYBOARD) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    QString GetAllUserChar() const override { return m_strAllowed.isEmpty() ? GetStr() : m_strAllowed; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    bool IsMustConnectHost() const override { return true; }
    // Asks the operator (the prompt); 0 when cancelled or the text is refused (fixed count,
    // characters outside the allowed ones), the old text kept.
    int SendAskCmd() override;
    bool IsAnswered() const override { return m_bAnswered; }
    QString GetError() const override { return m_strError; }
    // Non-zero when text may be taken.
    int IsTextValid(const QString& text) const;

    QString m_strPrompt;
    QString m_strAllowed;
    int m_bFixedCount = 0;
    int m_nCharCount = 0;
    int m_bPenParam = 0;
    QString m_strPenParam;      // upper case
    QString m_strText;
    bool m_bAnswered = false;
    bool m_bCancelled = false;  // the last ask ended with Cancel (no error then)
    QString m_strError;         // the refused text
};

// One answer line read from a serial port for each part: COM1 to COM8, each mapped to a device
// (gf_SetComPortDevice). Rates, data bits and codes are kept as read even when no list shows
// them.
class CTextElementCom : public CTextElementKind<CTextElementCom>
{
public:
    CTextElementCom() : CTextElementKind(TEXTELEM_COMPORT) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    QString GetAllUserChar() const override { return m_strAllowed.isEmpty() ? GetStr() : m_strAllowed; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    bool IsMustConnectHost() const override { return true; }
    int SendAskCmd() override { return (m_bAnswered = ReadAnswer(&m_strError) == 0) ? 1 : 0; }
    bool IsAnswered() const override { return m_bAnswered; }
    int GetTimeoutMs() const override { return m_nTimeoutMs; }
    QString GetError() const override { return m_strError; }
    int m_nPort = 1;
    qint32 m_nBaudRate = 9600;
    int m_nDataBits = 8;
    int m_nParity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int m_nStopBits = 0;     // 0 one, 1 one and a half, 2 two
    int m_nTimeoutMs = 3000;
    int m_nMaxLength = 256;
    QString m_strRequest;    // sent before the answer is read; empty sends nothing
    QString m_strAllowed;    // characters an answer may hold; empty allows printable ones
    int m_bUnicode = 0;      // command and answer in UTF-16 (little-endian), else UTF-8
    qint64 m_tLastRead = 0;  // seconds since 1970 of the last answer
    QString m_strText;
    QString m_strError;
    bool m_bAnswered = false;
    // Until when lines the device sends belong to its last answer (not saved).
    QDeadlineTimer m_lateLines;
    // Reads the answer into m_strText: the first line the device sends after the port is opened
    // and the request written. What it sent before is dropped; lines within half a second of the
    // last answer belong to that answer, so the request waits until then. 0 on success,
    // else 1 with the device and the cause in error and the old text kept. The wait pumps
    // events and ends with the marking's stop.
    int ReadAnswer(QString* error = nullptr);
};

// A connection of a host element; a copy of the element starts without one.
class CHostLink
{
public:
    CHostLink();
    CHostLink(const CHostLink&);
    CHostLink& operator=(const CHostLink&);
    ~CHostLink();
    std::unique_ptr<class QTcpSocket> m_pSocket;
};

// Waits for a host pump the application's events; this check (the marking's stop) ends them
// early. Null: only the time-out ends a wait.
void gf_SetHostWaitCancel(std::function<bool()> cancelled);
bool gf_IsHostWaitCancelled();

// The answer of a network host to the element's command, for each part. The command goes as
// UTF-16 (little-endian) with the Unicode switch, else as UTF-8, after dropping what the host sent
// since its last answer: lines it sends within half a second of an answer (a status line) belong
// to that answer, so the next command waits until then. One answer is taken: up to the first
// line end, or all the host sent before closing, within the time-out and at most
// m_nMaxLength characters (longer answers are refused). Only the allowed characters are kept
// (printable ones when none are given); an answer left empty is refused.
class CTextElementTcp : public CTextElementKind<CTextElementTcp>
{
public:
    CTextElementTcp() : CTextElementKind(TEXTELEM_TCP) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    QString GetAllUserChar() const override { return m_strAllowed.isEmpty() ? GetStr() : m_strAllowed; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    bool IsMustConnectHost() const override { return true; }
    // 1 when connected (an open connection is kept).
    int Connect() override;
    // Sends the command and waits for the answer; 1 when answered, else 0 with m_strError.
    int SendAskCmd() override;
    bool IsAnswered() const override { return m_bAnswered; }
    int GetTimeoutMs() const override { return m_nTimeoutMs; }
    QString GetError() const override { return m_strError; }

    QString m_strAddress = QStringLiteral("127.0.0.1");
    quint32 m_nPort = 0;
    QString m_strCmd;
    QString m_strAllowed;
    int m_bUnicode = 0;
    int m_nTimeoutMs = 3000;
    int m_nMaxLength = 256;
    QString m_strText;
    QString m_strError;
    bool m_bAnswered = false;
    QDeadlineTimer m_lateLines;  // until when lines belong to the last answer (not saved)
    CHostLink m_link;
};

// A row of a database query through an ODBC driver. The connection names the driver, the file
// (as DBQ and as Database; it must exist), the user and the password; the password never goes
// into the document but into the user's credentials file (gf_SetSqlPassword). The command runs
// as typed, each part on its own; only the first column of the row the line index names is read
// (any number of rows before it). The line index moves by the increment per part; auto reset
// starts again at the first row past the last; read all joins the rows. A missing, empty (NULL)
// or over-long value (textelem::MAX_STRING) is refused, and so is a locked database that stays
// locked for a few seconds.
class CTextElementSql : public CTextElementKind<CTextElementSql>
{
public:
    CTextElementSql() : CTextElementKind(TEXTELEM_SQL) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    QString GetAllUserChar() const override { return m_strAllowed.isEmpty() ? GetStr() : m_strAllowed; }
    int Write(CRecordWriter& w) const override;
    int Read(CRecordReader& r) override;
    bool IsMustConnectHost() const override { return true; }
    // Runs the query and takes the row; 1 when answered, else 0 with m_strError.
    int SendAskCmd() override;
    bool IsAnswered() const override { return m_bAnswered; }
    QString GetError() const override { return m_strError; }
    int StepNext() override;
    int StepBack() override;
    // The ODBC connection text (values braced, so none can add a key of its own).
    QString GetConnectString() const;

    QString m_strDriver;
    QString m_strDbq;
    QString m_strUser;
    QString m_strPassword;      // this session's; empty: from the credentials file
    QString m_strCmd;
    int m_nFlags = 0;           // TEXTSRC_*
    int m_nLineIndex = 0;
    int m_nIncrement = 1;
    int m_bUnicode = 0;
    QString m_strAllowed;
    QString m_strText;
    QString m_strError;
    bool m_bAnswered = false;

private:
    enum { QUERY_ROW, QUERY_NOROW, QUERY_FAILED };
    // Runs the query for the value of a row (row < 0: all rows joined); QUERY_FAILED with
    // m_strError. A locked database is tried again until it frees or the wait ends.
    int Query(int row, QString& value);
    int TakeRows(class QSqlQuery& q, int row, QString& value);
};

// Passwords of database connections, by driver, database and user, in a file only the user can
// read (QStandardPaths' config folder, "Tolvex2/dbcredentials"; a test sets its own path).
void gf_SetSqlCredentialsFile(const QString& path);
QString gf_GetSqlPassword(const QString& driver, const QString& database, const QString& user);
bool gf_SetSqlPassword(const QString& driver, const QString& database, const QString& user, const QString& password);

// The installed ODBC drivers, from the installer library (bound on first use); empty without it.
QStringList gf_GetOdbcDrivers();
// Names in an installer buffer: each ended by a NUL, the list by an empty name, at most len bytes.
QStringList gf_ParseDriverBuffer(const char* buffer, int len);

// An element of the kind asked for (TEXTELEM_*), or null for a kind not built here.
std::unique_ptr<CTextElement> DynamicCreateTextElement(int type);
// COM1..COM8 to a device ("/dev/ttyS0" ... by default).
void gf_SetComPortDevice(int port, const QString& device);
QString gf_GetComPortDevice(int port);

// The result of taking a value when the operator cancelled or stopped the run (the board's
// user-stop code, so a run ends as by Stop).
enum { VARTEXT_USERSTOP = 100 };
// An export file cannot be read or written.
enum { VARTEXT_EXPORTFAILED = -1 };

// Asks the operator for a part's text under the prompt (the input dialog); false on Cancel,
// value unchanged then.
bool gf_AskOperatorText(QString& value, const QString& prompt);

// Appends a marked value to the export file: a line per value, or with checkMarked a block per
// value between "&[" and "&]" lines; withTime adds the present time under it. Returns 0 when
// checkMarked finds the value there already (nothing written), VARTEXT_EXPORTFAILED when the
// file cannot be read or written, else 1.
int gf_ExportTextValue(const QString& path, const QString& value, bool checkMarked, bool withTime);
// The same for several values marked together: none is written when one is there already.
int gf_ExportTextValues(const QString& path, const QStringList& values, bool checkMarked, bool withTime);
// The export files as the check of one part sees them: the values each lists already and the
// values waiting to be written to it once their parts are marked (of parts written ahead, and
// of the part's texts checked before), each held once in a set. A file is read once.
class CExportLookup
{
public:
    // Values to be written to file once their part is marked.
    void AddPending(const QString& file, const QStringList& values);
    // Before values are marked: 1 when the export file can take them, 0 when checkMarked finds
    // one of them there already or pending, VARTEXT_EXPORTFAILED when the file cannot be read
    // or written. Nothing is written.
    int Check(const QString& file, const QStringList& values, bool checkMarked);

private:
    struct File
    {
        bool read = false;
        bool failed = false;
        QSet<QString> marked;
        QSet<QString> pending;
    };
    QHash<QString, File> m_files;
};

class CVarText
{
public:
    virtual ~CVarText() = default;

    // Switch of the text's variable content.
    virtual bool IsVariableText() const = 0;
    // True when the content moves on for the next part (serial numbers, file lines ...).
    virtual bool WillChange() const = 0;
    // True when each part takes a value of its own (a serial, a file's line, a value asked for
    // the part), false when every part shares it (a date, a time, a value kept between parts).
    virtual bool TakesOwnValues() const = 0;
    // Takes the next value (asking hosts and the operator) and rebuilds the curves; 0 on
    // success, VARTEXT_USERSTOP when the operator cancelled or the run was stopped, else 1 with
    // GetLastError naming the source.
    virtual int NextValue() = 0;
    virtual QString GetLastError() const { return QString(); }
    // When the value could not be taken for another reason than a source (a serial number at
    // the end of its series): the operator's message; else empty.
    virtual QString GetLastMessage() const { return QString(); }
    virtual QString GetCurString() const = 0;
    // Every value one part marks with the text, in marking order: the current value, or one
    // per copy of a serial array.
    virtual QStringList GetPartValues() const { return {GetCurString()}; }
    // The text's own array: every part marks columns x rows copies.
    virtual int GetArrayColumns() const = 0;
    virtual int GetArrayRows() const = 0;
    virtual std::vector<CTextElement*> GetElements() const = 0;
    // Export options.
    virtual bool ExportsText() const = 0;
    virtual bool ExportsTime() const = 0;
    virtual bool ChecksMarked() const = 0;
    virtual QString GetExportFile() const = 0;
    // Builds the curves from the current values (mode 1 right to left, 2 left to right).
    virtual void RebuildAllStrCurve(int mode, int flag) = 0;
    // Values that only the host supplies between parts (network, port, keyboard, database).
    virtual bool HasHostElement() const
    {
        for (const CTextElement* e : GetElements()) {
            const int t = e->GetType();
            if (t == TEXTELEM_TCP || t == TEXTELEM_COMPORT || t == TEXTELEM_KEYBOARD || t == TEXTELEM_SQL)
                return true;
        }
        return false;
    }
    // One entity per character of every copy a mark of the text marks, where that copy lies,
    // appended to out (copies owned by the caller; gf_SplitSuperTextToChar).
    virtual void SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const = 0;
    // The value was written to the board: moves on to the next one (serial, file line); 0 on
    // success. Back steps one part back.
    virtual int StepValue() { return 0; }
    virtual int StepValueBack() { return 0; }
    // The values a part writes to the export file once it is marked: the part's values when
    // the text writes them, else none.
    QStringList GetExportValues() const
    {
        return IsVariableText() && ExportsText() && !GetExportFile().isEmpty() ? GetPartValues() : QStringList();
    }
    // Before the part is written (CExportLookup::Check with the export values): 1 free, 0 when
    // a value is marked already or pending, VARTEXT_EXPORTFAILED.
    virtual int CheckExport(CExportLookup& files) const
    {
        const QStringList values = GetExportValues();
        return values.isEmpty() ? 1 : files.Check(GetExportFile(), values, ChecksMarked());
    }
    virtual bool IsBarCodeText() const { return false; }
    virtual bool IsBarCodePointMode() const { return false; }
};

// The variable-text side of an entity, or null.
CVarText* gf_GetVarText(CEntity* ent);
const CVarText* gf_GetVarText(const CEntity* ent);

// Every text a mark of ent marks, in document order: ent itself, or the texts at any depth of a
// container (group, combine, hatch ...), whatever array the container has. A text's own
// children are its curves; hidden entities are not marked and give none.
void gf_ForEachMarkedText(CEntity* ent, const std::function<void(CEntity*, CVarText*)>& fn);
// The variable ones of them.
void gf_ForEachVarText(CEntity* ent, const std::function<void(CEntity*, CVarText*)>& fn);
std::vector<CEntity*> gf_GetVarTexts(CEntity* ent);

// How the operator tells a text apart: its name in quotes, or its kind and where it stands
// ("Text at 12.5, 3"; a barcode says so).
QString gf_TextLabel(const CEntity* text);
