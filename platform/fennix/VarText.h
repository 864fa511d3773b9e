#pragma once

// What a text whose content changes from part to part offers the marking runs. Text kinds
// implement it beside CEntity; the runs find it with dynamic_cast.

#include <QString>

#include <memory>
#include <vector>

class CEntity;

// Kinds of the elements of a text with elements.
enum TextElementType {
    TEXTELEM_FIXED = 0,
    TEXTELEM_DATE = 1,
    TEXTELEM_SERIAL = 2,
    TEXTELEM_TIME = 3,
    TEXTELEM_COUNTER = 4,
    TEXTELEM_TCP = 5,
    TEXTELEM_COMPORT = 6,
    TEXTELEM_FILE = 7,
    TEXTELEM_KEYBOARD = 8,
    TEXTELEM_SQL = 9,
};

class CTextElement
{
public:
    explicit CTextElement(int type) : m_nType(type) {}
    virtual ~CTextElement() = default;
    int GetType() const { return m_nType; }

private:
    int m_nType;
};

// A serial number: decimal values as strings; an empty limit means no limit.
class CTextElementSerialNo : public CTextElement
{
public:
    CTextElementSerialNo() : CTextElement(TEXTELEM_SERIAL) {}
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
class CTextElementFile : public CTextElement
{
public:
    CTextElementFile() : CTextElement(TEXTELEM_FILE) {}
    int m_bAutoReset = 0;
    int m_bReadAllLines = 0;
    int m_nCurLine = 0;         // 0-based
    int m_nIncrement = 1;       // lines per part
};

// A fixed part of a text.
class CTextElementFixed : public CTextElement
{
public:
    CTextElementFixed() : CTextElement(TEXTELEM_FIXED) {}
    QString m_strText;
};

// The present date through a date format (DateCode.h), moved by an offset.
class CTextElementDate : public CTextElement
{
public:
    CTextElementDate();
    ~CTextElementDate() override;
    QString GetText() const;
    std::unique_ptr<class CDateCode> m_pDate;
    int m_nOffsetKind = 0;
    int m_nOffset = 0;
};

// What the operator types for each part.
class CTextElementKeyboard : public CTextElement
{
public:
    CTextElementKeyboard() : CTextElement(TEXTELEM_KEYBOARD) {}
    QString m_strPrompt;
    QString m_strText;
};

// One answer line read from a serial port for each part: COM1 to COM8, each mapped to a device
// (gf_SetComPortDevice). Rates, data bits and codes are kept as read even when no list shows
// them.
class CTextElementComPort : public CTextElement
{
public:
    CTextElementComPort() : CTextElement(TEXTELEM_COMPORT) {}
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
