#pragma once

// The sub-pages of a plain text's variable kinds, shown one at a time by the text page in its
// frame: keyboard, date, serial number, list file, dynamic file (kinds 0 to 4, VARTEXT_*).
// A sub-page only holds values: LoadFrom fills it from a text, SaveTo writes them back (false
// when a value is refused). Pages with a preview send it with textString; Enter sends
// enterPressed, which the text page takes as its apply.

#include "platform/fennix/text/EntText.h"
#include "platform/ui/Dialog.h"

#include <QStringList>

#include <memory>
#include <vector>

class CDlgTextVarPage : public CDialog
{
    Q_OBJECT
public:
    using CDialog::CDialog;
    virtual void LoadFrom(const CEntText& t) = 0;
    virtual bool SaveTo(CEntText& t) = 0;

signals:
    void textString(const QString& text);
    void enterPressed();
    void modified();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool m_bLoading = false;   // our own writes into the controls are no change of the operator
};

class CDlgTextKeyboardPage : public CDlgTextVarPage
{
    Q_OBJECT
public:
    enum { IDD = 196, IDC_GROUP = 1239, IDC_NEVER = 1240, IDC_PART = 1242, IDC_TRAY = 1241, IDC_PROMPT = 1055 };
    CDlgTextKeyboardPage();
    void LoadFrom(const CEntText& t) override;
    bool SaveTo(CEntText& t) override;
    int m_nPromptMode = -1;
    QString m_strPrompt;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Named formats of the "Date" folder of the work directory. The list holds the built-in default
// first, then one line per readable named file (at most 100), each as name(present text); an
// empty folder lists nothing. Choosing a line applies its format and sends its text. A refresh
// from a text keeps the text's own format and selects the last line of its name (the default
// when none has it) without applying that line. A double click edits the current format: OK
// saves it back to the selected line's file (the default has none: the page only keeps it,
// sending nothing), "save to new file" to the chosen path; after a save the folder is read again
// and the format of the saved name is chosen. A failed save is reported. Offset changes and the
// arrows (up +1, down -1) are values of the text; once a line was chosen they apply its format
// again, while the text's own format is held they leave it as it is.
class CDlgTextDatePage : public CDlgTextVarPage
{
    Q_OBJECT
public:
    enum { IDD = 192, IDC_LFORMAT = 1247, IDC_LIST = 1243, IDC_LOFFSET = 3095, IDC_OFFSETKIND = 3096,
           IDC_OFFSET = 3097 };
    static constexpr int MAX_FORMAT_FILES = 100;
    CDlgTextDatePage();
    void LoadFrom(const CEntText& t) override;
    bool SaveTo(CEntText& t) override;
    // Reads the folder again and lists every format with its present text.
    void LoadFormats();
    // Writes m_dateCode to path, reads the folder again and chooses the saved format; 0 (after
    // telling the operator) when it could not be written.
    int SaveDateFormat(const QString& path);
    // Saves code as "<name>.date" in the folder; a name that is empty or holds a path is refused.
    // 0 on failure, the message in error.
    static int SaveFormat(const CDateCode& code, const QString& name, QString* error = nullptr);
    static QString DateFolder();
    // Selects the last line whose name is the current format's, else the default (line 0);
    // applies nothing.
    void GetSelDateCode();
    // The double click on the list: the definition dialog on the current format.
    void OnEditFormat();
    // The offset arrows: +1 up, -1 down.
    void StepOffset(int delta);

    CDateCode m_dateCode;
    int m_nOffsetKind = DATE_OFFSET_DAY;
    int m_nDateOffset = 0;
    std::vector<CDateCode> m_arrDateCode;
    QStringList m_arrFilePath;   // entry i is the file of m_arrDateCode[i + 1]

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSelectFormat();
    void OnOffsetChanged();

    // Set by a refresh and by an edit, cleared when a line's format is applied: the text's own
    // format may differ from the line of its name (an edit from every line), and an offset
    // change must not replace it.
    bool m_bOwnFormat = false;
};

// The serial number of a plain text. Typing in Start restarts the series (Current follows).
// SaveTo refuses start and current of a serial text as the serial element's editor does.
class CDlgTextSerialPage : public CDlgTextVarPage
{
    Q_OBJECT
public:
    enum { IDD = 157, IDC_START = 1057, IDC_CUR = 1071, IDC_INC = 1073, IDC_MARKPER = 1078,
           IDC_LSTART = 1308, IDC_LCUR = 1309, IDC_LINC = 1311, IDC_LMARKPER = 1367, IDC_EXTEND = 1328 };
    CDlgTextSerialPage();
    void LoadFrom(const CEntText& t) override;
    bool SaveTo(CEntText& t) override;
    void UpdatePreview();

    // The whole serial set of the text; the page edits start, current, increment, marks per.
    CTextVarFields m_sn;
    QString m_strInc = QStringLiteral("1");

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnStartChanged();
    void OnExtend();
};

// A list file: a text read line by line (or whole), or a spreadsheet read row by row in one
// field. A spreadsheet's preview is empty: the text takes its value when marked.
class CDlgTextFilePage : public CDlgTextVarPage
{
    Q_OBJECT
public:
    enum { IDD = 2057, IDC_LFILE = 1219, IDC_FILE = 1056, IDC_LLINE = 1368, IDC_LINE = 1079,
           IDC_AUTORESET = 3021, IDC_READALL = 1130, IDC_TXT = 3042, IDC_EXCEL = 3044, IDC_BROWSE = 1115,
           IDC_LFIELD = 3040, IDC_FIELD = 3046 };
    CDlgTextFilePage();
    void LoadFrom(const CEntText& t) override;
    bool SaveTo(CEntText& t) override;
    void UpdatePreview();
    void UpdateReadAllState();
    // The open-file dialog of the list kind (none for an unknown kind).
    void OnBrowse();

    int m_nListKind = LISTFILE_TXT;
    QString m_strFileName;
    int m_nLineNo = 0;
    int m_bAutoReset = 0;
    int m_bReadAll = 0;
    QString m_strFieldName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnListKind(int kind);
    void OnSelectField();
    void ShowKind();
};

class CDlgTextFileNamePage : public CDlgTextVarPage
{
    Q_OBJECT
public:
    enum { IDD = 198, IDC_LFILE = 1219, IDC_FILE = 1056, IDC_BROWSE = 1115 };
    CDlgTextFileNamePage();
    void LoadFrom(const CEntText& t) override;
    bool SaveTo(CEntText& t) override;
    // Browsing takes the chosen path and sends the file's present text; a typed path loads nothing.
    void OnBrowse();
    QString m_strFileName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// An open-file dialog for an existing file, starting at current; the chosen path, or empty
// when the operator cancels.
QString gf_BrowseOpenFile(QWidget* parent, const QString& current, const QString& suffix, const QString& filter);

// The five pages in kind order, for the text page's frame.
std::vector<CDlgTextVarPage*> gf_CreateTextVarPages(QWidget* parent);
