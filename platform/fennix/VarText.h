#pragma once

// What a text whose content changes from part to part offers the marking runs. Text kinds
// implement it beside CEntity; the runs find it with dynamic_cast.

#include <QString>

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

// A serial number: decimal values as strings; an empty limit means no limit.
class CTextElementSerialNo : public CTextElementKind<CTextElementSerialNo>
{
public:
    CTextElementSerialNo() : CTextElementKind(TEXTELEM_SERIAL) {}
    QString GetStr(int = 0, int = 0) const override { return m_strCur; }
    // Adds the increment to the current value; at the limit the value goes back to the start.
    void IncrementSn();

    QString m_strStart = QStringLiteral("1");
    QString m_strCur = QStringLiteral("1");
    QString m_strLimit;
    int m_nIncrement = 1;
    int m_nMarksPerNumber = 1;
    int m_nCurMarkCount = 0;    // marks already made with the current value
};

// Lines of a text file, one or more per part.
class CTextElementFile : public CTextElementKind<CTextElementFile>
{
public:
    CTextElementFile() : CTextElementKind(TEXTELEM_FILE) {}
    int m_bAutoReset = 0;
    int m_bReadAllLines = 0;
    int m_nCurLine = 0;         // 0-based
    int m_nIncrement = 1;       // lines per part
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
    CTextElementDate();
    CTextElementDate(const CTextElementDate& other);
    CTextElementDate& operator=(const CTextElementDate& other);
    ~CTextElementDate() override;
    QString GetStr(int = 0, int = 0) const override { return GetText(); }
    QString GetText() const;
    std::unique_ptr<class CDateCode> m_pDate;
    int m_nOffsetKind = 0;
    int m_nOffset = 0;
};

// What the operator types for each part.
class CTextElementKeyboard : public CTextElementKind<CTextElementKeyboard>
{
public:
    CTextElementKeyboard() : CTextElementKind(TEXTELEM_KEYBOARD) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    QString m_strPrompt;
    QString m_strText;
};

// One answer line read from a serial port for each part: COM1 to COM8, each mapped to a device
// (gf_SetComPortDevice). Rates, data bits and codes are kept as read even when no list shows
// them.
class CTextElementCom : public CTextElementKind<CTextElementCom>
{
public:
    CTextElementCom() : CTextElementKind(TEXTELEM_COMPORT) {}
    QString GetStr(int = 0, int = 0) const override { return m_strText; }
    int m_nPort = 1;
    qint32 m_nBaudRate = 9600;
    int m_nDataBits = 8;
    int m_nParity = 0;       // 0 none, 1 odd, 2 even
    int m_nStopBits = 1;
    int m_nTimeoutMs = 3000;
    int m_nMaxLength = 256;
    QString m_strRequest;    // sent before the answer is read; empty sends nothing
    QString m_strAllowed;    // characters an answer may hold; empty allows printable ones
    qint64 m_tLastRead = 0;  // seconds since 1970 of the last answer
    QString m_strText;
    // Reads the answer into m_strText; 0 on success, else 1 with the reason in error and the
    // old text kept.
    int ReadAnswer(QString* error = nullptr);
};

// An element of the kind asked for (TEXTELEM_*), or null for a kind not built here.
std::unique_ptr<CTextElement> DynamicCreateTextElement(int type);
// COM1..COM8 to a device ("/dev/ttyS0" ... by default).
void gf_SetComPortDevice(int port, const QString& device);
QString gf_GetComPortDevice(int port);

class CVarText
{
public:
    virtual ~CVarText() = default;

    // Switch of the text's variable content.
    virtual bool IsVariableText() const = 0;
    // True when the content moves on for the next part (serial numbers, file lines ...).
    virtual bool WillChange() const = 0;
    // Takes the next value and rebuilds the curves; 0 on success.
    virtual int NextValue() = 0;
    // Writes the current value to the export file when the text asks for it; 0 when the check
    // for marked values finds it already there, else 1.
    virtual int ExportTextToFile() = 0;
    virtual QString GetCurString() const = 0;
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
    // Elements that only the host supplies between parts (network, port, keyboard, database).
    bool HasHostElement() const
    {
        for (const CTextElement* e : GetElements()) {
            const int t = e->GetType();
            if (t == TEXTELEM_TCP || t == TEXTELEM_COMPORT || t == TEXTELEM_KEYBOARD || t == TEXTELEM_SQL)
                return true;
        }
        return false;
    }
    // One entity per character, appended to out (copies owned by the caller).
    virtual void SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const = 0;
    // The value was written to the board: moves on to the next one (serial, file line); 0 on
    // success. Back steps one part back.
    virtual int StepValue() { return 0; }
    virtual int StepValueBack() { return 0; }
    virtual bool IsBarCodeText() const { return false; }
    virtual bool IsBarCodePointMode() const { return false; }
};

// The variable-text side of an entity, or null.
CVarText* gf_GetVarText(CEntity* ent);
const CVarText* gf_GetVarText(const CEntity* ent);
