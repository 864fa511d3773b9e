#pragma once

// A plain text (ENT_TEXT), a text round a circle (ENT_CIRCLETEXT) or along a path
// (ENT_PATHTEXT): the layout, fields and children of a text with elements (EntSuperText.h),
// kept under its own type code. No command makes one; documents and the text page do.
//
// Circle text: the characters' baselines follow a circle of m_dCircleDiameter about m_ptPos,
// clockwise, so the text reads from left to right over the top; the string's middle (alignment
// 1), start (0) or end (2) sits at m_dBaseAngle (radians, counter-clockwise from +X).

#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/text/VarText.h"

// Kinds of a variable plain text.
enum { VARTEXT_KEYBOARD = 0, VARTEXT_DATE = 1, VARTEXT_SERIAL = 2, VARTEXT_LISTFILE = 3, VARTEXT_DYNFILE = 4 };
// Serial flag word.
enum { SN_FLAG_ARRAY = 1, SN_FLAG_FILTER = 2, SN_FLAG_NOLEADZERO = 4, SN_FLAG_RESETLIMIT = 8 };
// Serial digits.
enum { SN_MODE_DEC = 0, SN_MODE_HEX = 1, SN_MODE_HEXLOWER = 2 };
// File flag word.
enum { FILE_FLAG_AUTORESET = 1, FILE_FLAG_READALL = 2 };
enum { LISTFILE_TXT = 1, LISTFILE_EXCEL = 2 };

// The variable-text values of a plain text. The string laid out is the current value.
struct CTextVarFields
{
    int m_bVarText = 0;
    int m_nVarKind = VARTEXT_SERIAL;
    // Keyboard: prompt mode 0 never, 1 every part.
    int m_nPromptMode = 1;
    QString m_strPrompt;
    // Date.
    CDateCode m_dateCode;
    int m_nDateOffsetKind = DATE_OFFSET_DAY;
    int m_nDateOffset = 0;
    // Serial number: the next value follows after marks-per marks; past the limit (with the
    // reset flag) the start comes again; values holding a filter string are skipped.
    QString m_strSnStart = QStringLiteral("1");
    QString m_strSnCur = QStringLiteral("1");
    int m_nSnIncrement = 1;
    int m_nSnMarksPer = 1;
    int m_nSnMarkCount = 0;
    int m_nSnFlag = 0;
    int m_nSnMode = SN_MODE_DEC;
    quint16 m_wSnArray = 0;
    int m_nSnCountX = 1, m_nSnCountY = 1;
    double m_dSnIncX = 0.0, m_dSnIncY = 0.0;
    QString m_strSnLimit, m_strSnPrefix, m_strSnSuffix;
    QString m_strSnFilter[20];
    // Where stepped values came from, so that stepping back retraces stepping on; not saved.
    SerialStepMemory m_snStepMemory;
    // List and dynamic files (one file name); lines are 0-based. A list file of another kind
    // than text is a spreadsheet (ExcelReader.h): the line is its data row, m_strFieldName its
    // column; read-all does not apply to it.
    int m_nListKind = LISTFILE_TXT;
    QString m_strFileName;
    int m_nLineNo = 0;
    int m_nFileFlag = 0;
    QString m_strFieldName;
    // Export of marked values.
    int m_bExport = 0, m_bExportTime = 0, m_bCheckMarked = 0;
    QString m_strExportFile;
};

class CEntText;

// The run's view of a plain text (gf_GetVarText finds it).
class CTextVar : public CVarText
{
public:
    explicit CTextVar(CEntText* t) : m_pText(t) {}
    CTextVar(const CTextVar&) = delete;
    CTextVar& operator=(const CTextVar&) = delete;

    bool IsVariableText() const override;
    bool WillChange() const override;
    bool TakesOwnValues() const override;
    int NextValue() override;
    QString GetLastError() const override;
    QString GetLastMessage() const override;
    QString GetCurString() const override;
    QStringList GetPartValues() const override;
    int GetArrayColumns() const override { return 1; }
    int GetArrayRows() const override { return 1; }
    std::vector<CTextElement*> GetElements() const override { return {}; }
    // The keyboard kind asking the operator for each part.
    bool HasHostElement() const override;
    bool ExportsText() const override;
    bool ExportsTime() const override;
    bool ChecksMarked() const override;
    QString GetExportFile() const override;
    void RebuildAllStrCurve(int mode, int flag) override;
    void SplitToChars(std::vector<std::unique_ptr<CEntity>>& out) const override;
    int StepValue() override;
    int StepValueBack() override;

private:
    CEntText* m_pText;
};

class CEntText : public CEntSuperText, public CTextVarFields
{
public:
    explicit CEntText(int type = ENT_TEXT);
    CEntText(const CEntText& other);
    CEntText& operator=(const CEntText& other);

    int GetType() const override { return m_nTextType; }
    ENTITY_COPY_IMPL(CEntText)

    int RebuildAllStrCurve(int flags = 0, int reserved = 0) override;
    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

    // Variable text (EntTextVar.cpp).
    CVarText* GetVarText() { return &m_var; }
    const CVarText* GetVarText() const { return &m_var; }
    // The current value without asking anybody (the keyboard keeps its last answer) into the
    // string; false, the string unchanged and GetLastError naming the source when it cannot be
    // read.
    bool UpdateValue();
    // Asks the keyboard when it prompts per part, then UpdateValue; 0, 1 on an unreadable
    // source, 100 when the operator cancels.
    int TakeValue();
    // Moves the serial or file line on for the next part, or one part back.
    void StepValue();
    void StepValueBack();
    // A serial text as copy nSteps of an array of nTotal: nSteps values on, the increment times
    // nTotal, the string rebuilt. 0 (nothing changed) for any other text.
    int StepArraySerial(int nSteps, int nTotal) override;
    // Appends the value (every copy's value of a serial array) to the export file; 0 when the
    // marked check finds one already there, VARTEXT_EXPORTFAILED when it cannot be written.
    int ExportValue();
    // prefix + cur in the serial's digits and width + suffix.
    QString GetSerialFullString(const QString& cur) const;
    QString GetLastError() const { return m_strError; }
    QString GetLastMessage() const { return m_strMessage; }
    // The serial array is on: each copy of the array marks its own value.
    bool HasSerialArray() const;
    // The full texts of the serial array's copies, in the array's order (one without the array).
    QStringList GetSerialArrayTexts() const;
    // Where each copy of the serial array lies from the first.
    std::vector<Pt2d> GetSerialArrayOffsets() const;
    // Start, limit, increment and filters of the serial number.
    SerialSeries GetSerialSeries() const;
    // A list file's values from the line the text stands at to line lastLine, as its steps take
    // them (round to the first line where it resets), the file read once; empty when its steps
    // never come to that line or the text steps through no list.
    QStringList ListValuesTo(int lastLine) const;

private:
    // The list file's value as a spreadsheet: the field's cell in data row m_nLineNo.
    bool ReadExcelValue(QString& value);
    // A list file moves by lines (rows) unless it is a text read whole.
    bool StepsLines() const;
    // One mark of the serial number on (dir 1) or back (-1): marks-per marks use one value; a
    // value without a next one stays used up. False when the value could not move.
    bool StepSerialMark(QString& cur, int& count, int dir, SerialStepMemory* memory = nullptr) const;
    // Before a part: the current value and those of the array's copies exist; else false with
    // m_strMessage.
    bool PrepareSerial();
    int SerialCopies() const;

    int m_nTextType = ENT_TEXT;
    QString m_strError;
    QString m_strMessage;
    CTextVar m_var{this};
};
