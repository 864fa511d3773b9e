#include "properties/DlgTextVarPages.h"

#include "platform/fennix/text/ExcelReader.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UpDownEdit.h"
#include "properties/DlgDateFormatDef.h"
#include "properties/DlgElemSerialNo.h"
#include "properties/DlgSerialNumber.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

void CDlgTextVarPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    CDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- keyboard

CDlgTextKeyboardPage::CDlgTextKeyboardPage() : CDlgTextVarPage(IDD)
{
    auto* box = new QVBoxLayout(this);
    QGroupBox* grp = AddGroup(IDC_GROUP, gf_Str("PROMPT", "&Prompt"));
    auto* gl = new QVBoxLayout(grp);
    gl->addWidget(AddRadio(IDC_NEVER, gf_Str("PROMPT_NEVER", "&Nerver"), true));
    gl->addWidget(AddRadio(IDC_PART, gf_Str("PROMPT_PART", "&Part")));
    gl->addWidget(AddRadio(IDC_TRAY, gf_Str("PROMPT_TRAY", "&Tray")));
    gl->addWidget(AddEdit(IDC_PROMPT));
    box->addWidget(grp);
    box->addStretch(1);
    ShowDlgItem(IDC_TRAY, false);
    auto changed = [this] {
        if (!m_bLoading)
            emit modified();
    };
    HandleClick(IDC_NEVER, changed);
    HandleClick(IDC_PART, changed);
    HandleControl(IDC_PROMPT, EN_CHANGE, changed);
}

void CDlgTextKeyboardPage::DoDataExchange(CDataExchange* pDX)
{
    // Radio order in the group: never, part, tray (ids 1240, 1242, 1241).
    DDX_Radio(pDX, IDC_NEVER, m_nPromptMode);
    DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
}

void CDlgTextKeyboardPage::LoadFrom(const CEntText& t)
{
    m_nPromptMode = t.m_nPromptMode;
    m_strPrompt = t.m_strPrompt;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
}

bool CDlgTextKeyboardPage::SaveTo(CEntText& t)
{
    if (!UpdateData(true))
        return false;
    t.m_nPromptMode = m_nPromptMode;
    t.m_strPrompt = m_strPrompt;
    return true;
}

// ---------------------------------------------------------------- date

CDlgTextDatePage::CDlgTextDatePage() : CDlgTextVarPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LFORMAT, gf_Str("DATEFORMAT", "Date Format")), 0, 0, 1, 2);
    grid->addWidget(AddList(IDC_LIST), 1, 0, 1, 2);
    grid->addWidget(AddStatic(IDC_LOFFSET, gf_Str("DATEOFFSET", "Date Offset")), 2, 0, 1, 2);
    grid->addWidget(AddCombo(IDC_OFFSETKIND), 3, 0);
    auto* offset = new CUpDownEdit(this);
    Bind(IDC_OFFSET, offset);
    grid->addWidget(offset, 3, 1);
    AddString(IDC_OFFSETKIND, gf_Str("BYDAY", "By Day"));
    AddString(IDC_OFFSETKIND, gf_Str("BYMONTH", "By Month"));
    AddString(IDC_OFFSETKIND, gf_Str("BYYEAR", "By Year"));
    HandleControl(IDC_LIST, LBN_SELCHANGE, [this] { OnSelectFormat(); });
    HandleControl(IDC_LIST, LBN_DBLCLK, [this] { OnEditFormat(); });
    HandleControl(IDC_OFFSETKIND, CBN_SELCHANGE, [this] { OnOffsetChanged(); });
    HandleControl(IDC_OFFSET, EN_CHANGE, [this] { OnOffsetChanged(); });
    connect(offset, &CUpDownEdit::Stepped, this, [this](int d) { StepOffset(d); });
    LoadFormats();
}

QString CDlgTextDatePage::DateFolder()
{
    return QDir(gf_GetWorkPath()).filePath(QStringLiteral("Date"));
}

void CDlgTextDatePage::LoadFormats()
{
    m_arrDateCode.assign(1, CDateCode(0));
    m_arrFilePath.clear();
    ResetContent(IDC_LIST);
    const QDir dir(DateFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.date")}, QDir::Files, QDir::Name);
    // Without files nothing is listed, not even the default, and no format is applied.
    if (files.isEmpty())
        return;
    for (const QString& f : files.mid(0, MAX_FORMAT_FILES)) {
        CDateCode c(0);
        if (!c.ReadFile(dir.filePath(f)))
            continue;
        m_arrFilePath.push_back(dir.filePath(f));
        m_arrDateCode.push_back(c);
    }
    for (const CDateCode& c : m_arrDateCode)
        AddString(IDC_LIST, c.GetDateName() + QLatin1Char('(') + c.GetDateText(0, 0) + QLatin1Char(')'));
    GetSelDateCode();
    OnSelectFormat();
}

void CDlgTextDatePage::GetSelDateCode()
{
    int sel = GetCount(IDC_LIST) > 0 ? 0 : -1;
    for (int i = 0; i < int(m_arrDateCode.size()) && i < GetCount(IDC_LIST); ++i)
        if (m_arrDateCode[size_t(i)].GetDateName() == m_dateCode.GetDateName())
            sel = i;
    SetCurSel(IDC_LIST, sel);
}

int CDlgTextDatePage::SaveDateFormat(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_dateCode.WriteFile(path)) {
        MessageBox(gf_Str("SAVEFILEFAIL", "Cannot save the file:") + QLatin1Char(' ') + path, QString(),
                   MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    LoadFormats();
    return 1;
}

int CDlgTextDatePage::SaveFormat(const CDateCode& code, const QString& name, QString* error)
{
    // The name becomes a file name in the folder, never a path out of it.
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QStringLiteral(".") || n.contains(QStringLiteral("..")) || n.contains(QLatin1Char('/'))
        || n.contains(QLatin1Char('\\'))) {
        if (error)
            *error = gf_Str("BADFILENAME", "The name cannot be a file name:") + QLatin1Char(' ') + name;
        return 0;
    }
    if (!QDir().mkpath(DateFolder()) || !code.WriteFile(QDir(DateFolder()).filePath(n + QStringLiteral(".date")))) {
        if (error)
            *error = gf_Str("SAVEFILEFAIL", "Cannot save the file:") + QLatin1Char(' ') + n + QStringLiteral(".date");
        return 0;
    }
    return 1;
}

void CDlgTextDatePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_OFFSETKIND, m_nOffsetKind);
    DDX_Text(pDX, IDC_OFFSET, m_nDateOffset);
}

void CDlgTextDatePage::LoadFrom(const CEntText& t)
{
    m_dateCode = t.m_dateCode;
    m_nOffsetKind = std::clamp(t.m_nDateOffsetKind, 0, 2);
    m_nDateOffset = t.m_nDateOffset;
    m_bOwnFormat = true;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
    GetSelDateCode();
}

bool CDlgTextDatePage::SaveTo(CEntText& t)
{
    if (!UpdateData(true))
        return false;
    t.m_dateCode = m_dateCode;
    t.m_nDateOffsetKind = m_nOffsetKind;
    t.m_nDateOffset = m_nDateOffset;
    return true;
}

void CDlgTextDatePage::OnSelectFormat()
{
    const int sel = GetCurSel(IDC_LIST);
    if (sel < 0 || sel >= int(m_arrDateCode.size()))
        return;
    m_dateCode = m_arrDateCode[size_t(sel)];
    m_bOwnFormat = false;
    emit textString(m_dateCode.GetDateText(0, 0));
}

void CDlgTextDatePage::OnOffsetChanged()
{
    if (m_bLoading)
        return;
    // The chosen line's format again, with its text (the sample is the format without offset).
    if (!m_bOwnFormat)
        OnSelectFormat();
    emit modified();
}

void CDlgTextDatePage::StepOffset(int delta)
{
    bool ok = false;
    const int now = GetDlgItemText(IDC_OFFSET).trimmed().toInt(&ok);
    SetDlgItemText(IDC_OFFSET, QString::number((ok ? now : m_nDateOffset) + delta));
}

void CDlgTextDatePage::OnEditFormat()
{
    const int sel = GetCurSel(IDC_LIST);
    CDlgDateFormatDef dlg;
    dlg.m_dateCode = m_dateCode;
    const int result = dlg.DoModal();
    if (result != IDOK && result != CDlgDateFormatDef::SAVE_TO_NEW_FILE)
        return;
    // The edited format is held until a save chooses its line again: the default has no file,
    // and a failed save reloads nothing.
    m_dateCode = dlg.m_dateCode;
    m_bOwnFormat = true;
    if (result == CDlgDateFormatDef::SAVE_TO_NEW_FILE)
        SaveDateFormat(dlg.m_strNewFilePath);
    else if (sel >= 1 && sel <= int(m_arrFilePath.size()))
        SaveDateFormat(m_arrFilePath[sel - 1]);   // the format keeps its file, also under a new name
}

// ---------------------------------------------------------------- serial number

CDlgTextSerialPage::CDlgTextSerialPage() : CDlgTextVarPage(IDD)
{
    auto* grid = new QGridLayout(this);
    const struct { int label; const char* key; const char* text; int edit; } rows[] = {
        {IDC_LSTART, "STARTSN", "Start", IDC_START},
        {IDC_LCUR, "CURSN", "Current", IDC_CUR},
        {IDC_LINC, "INCSN", "Increment", IDC_INC},
        {IDC_LMARKPER, "MARKPER", "Marks per", IDC_MARKPER},
    };
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(AddStatic(row.label, gf_Str(row.key, row.text)), r, 0);
        grid->addWidget(AddEdit(row.edit), r++, 1);
    }
    grid->addWidget(AddButton(IDC_EXTEND, gf_Str("EXTEND", "&Extend")), r++, 1);
    grid->setRowStretch(r, 1);
    HandleClick(IDC_EXTEND, [this] { OnExtend(); });
    HandleControl(IDC_START, EN_CHANGE, [this] { OnStartChanged(); });
    auto preview = [this] {
        if (!m_bLoading)
            UpdatePreview();
    };
    HandleControl(IDC_INC, EN_CHANGE, preview);
    HandleControl(IDC_MARKPER, EN_CHANGE, preview);
}

void CDlgTextSerialPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_START, m_sn.m_strSnStart);
    DDX_Text(pDX, IDC_CUR, m_sn.m_strSnCur);
    DDX_Text(pDX, IDC_INC, m_strInc);
    DDX_Text(pDX, IDC_MARKPER, m_sn.m_nSnMarksPer);
    DDV_MinMaxInt(pDX, m_sn.m_nSnMarksPer, 1, SN_MAX_MARKSPER);
}

void CDlgTextSerialPage::LoadFrom(const CEntText& t)
{
    m_sn = t;
    m_strInc = QString::number(t.m_nSnIncrement);
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
}

namespace {

// The whole number at the start of the text; 0 without leading digits.
int LeadingInt(const QString& s)
{
    const QString t = s.trimmed();
    int n = 0;
    while (n < t.size() && (t[n].isDigit() || (n == 0 && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))))
        ++n;
    return t.left(n).toInt();
}

// The digits a plain serial is written in: it has no user digit set, so any mode other than
// decimal is hexadecimal, as the text steps it.
CTextElementSerialNo PlainSerialDigits(int snMode)
{
    CTextElementSerialNo sn;
    sn.m_nMode = snMode == SN_MODE_DEC ? SNMODE_DEC : SNMODE_HEX;
    return sn;
}

} // namespace

bool CDlgTextSerialPage::SaveTo(CEntText& t)
{
    if (!UpdateData(true))
        return false;
    // Checked only for a serial text (the text page sets the kind before the pages write), and
    // before anything is written, so a refusal leaves the text as it was.
    if (t.m_bVarText && t.m_nVarKind == VARTEXT_SERIAL
        && !gf_CheckSerialNumbers(this, PlainSerialDigits(t.m_nSnMode), m_sn.m_strSnStart, m_sn.m_strSnCur))
        return false;
    t.m_strSnStart = m_sn.m_strSnStart;
    if (t.m_strSnCur != m_sn.m_strSnCur)
        t.m_nSnMarkCount = 0;
    t.m_strSnCur = m_sn.m_strSnCur;
    t.m_nSnIncrement = LeadingInt(m_strInc);
    t.m_nSnMarksPer = m_sn.m_nSnMarksPer;
    t.m_strSnPrefix = m_sn.m_strSnPrefix;
    t.m_strSnSuffix = m_sn.m_strSnSuffix;
    t.m_strSnLimit = m_sn.m_strSnLimit;
    t.m_nSnFlag = m_sn.m_nSnFlag;
    t.m_wSnArray = m_sn.m_wSnArray;
    t.m_nSnCountX = m_sn.m_nSnCountX;
    t.m_nSnCountY = m_sn.m_nSnCountY;
    t.m_dSnIncX = m_sn.m_dSnIncX;
    t.m_dSnIncY = m_sn.m_dSnIncY;
    for (int i = 0; i < 20; ++i)
        t.m_strSnFilter[i] = m_sn.m_strSnFilter[i];
    return true;
}

void CDlgTextSerialPage::UpdatePreview()
{
    m_sn.m_strSnStart = GetDlgItemText(IDC_START);
    m_sn.m_strSnCur = GetDlgItemText(IDC_CUR);
    // Only what shapes the shown number: filter, limit and array play no part in the preview.
    CEntText t;
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_SERIAL;
    t.m_nSnFlag = m_sn.m_nSnFlag & SN_FLAG_NOLEADZERO;
    t.m_strSnStart = m_sn.m_strSnStart;
    t.m_strSnCur = m_sn.m_strSnCur;
    t.m_nSnIncrement = LeadingInt(GetDlgItemText(IDC_INC));
    t.m_nSnMarksPer = std::clamp(GetDlgItemInt(IDC_MARKPER), 1, int(SN_MAX_MARKSPER));
    t.m_strSnPrefix = m_sn.m_strSnPrefix;
    t.m_strSnSuffix = m_sn.m_strSnSuffix;
    emit textString(t.GetSerialFullString(m_sn.m_strSnCur));
}

void CDlgTextSerialPage::OnStartChanged()
{
    if (m_bLoading)
        return;
    // A new start restarts the series: every keystroke goes into Current too.
    m_bLoading = true;
    SetDlgItemText(IDC_CUR, GetDlgItemText(IDC_START));
    m_bLoading = false;
    UpdatePreview();
}

void CDlgTextSerialPage::OnExtend()
{
    CDlgSerialNumber dlg(this);
    CTextVarFields& v = m_sn;
    dlg.m_strPrefix = v.m_strSnPrefix;
    dlg.m_strSuffix = v.m_strSnSuffix;
    dlg.m_strLimit = v.m_strSnLimit;
    dlg.m_bNoLeadZero = (v.m_nSnFlag & SN_FLAG_NOLEADZERO) ? 1 : 0;
    dlg.m_bResetLimit = (v.m_nSnFlag & SN_FLAG_RESETLIMIT) ? 1 : 0;
    dlg.m_bFilter = (v.m_nSnFlag & SN_FLAG_FILTER) ? 1 : 0;
    dlg.m_bArray = (v.m_nSnFlag & SN_FLAG_ARRAY) ? 1 : 0;
    for (int i = 0; i < 20; ++i)
        dlg.m_strFilter[i] = v.m_strSnFilter[i];
    dlg.m_nCountX = v.m_nSnCountX;
    dlg.m_nCountY = v.m_nSnCountY;
    dlg.m_dIncX = v.m_dSnIncX;
    dlg.m_dIncY = v.m_dSnIncY;
    dlg.m_nOrder = (v.m_wSnArray & 1) ? 1 : 0;
    dlg.m_nDirection = (v.m_wSnArray & 2) ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    v.m_strSnPrefix = dlg.m_strPrefix;
    v.m_strSnSuffix = dlg.m_strSuffix;
    v.m_strSnLimit = dlg.m_strLimit;
    v.m_nSnFlag = (dlg.m_bArray ? SN_FLAG_ARRAY : 0) | (dlg.m_bFilter ? SN_FLAG_FILTER : 0)
                  | (dlg.m_bNoLeadZero ? SN_FLAG_NOLEADZERO : 0) | (dlg.m_bResetLimit ? SN_FLAG_RESETLIMIT : 0);
    for (int i = 0; i < 20; ++i)
        v.m_strSnFilter[i] = dlg.m_strFilter[i];
    v.m_nSnCountX = dlg.m_nCountX;
    v.m_nSnCountY = dlg.m_nCountY;
    v.m_dSnIncX = dlg.m_dIncX;
    v.m_dSnIncY = dlg.m_dIncY;
    v.m_wSnArray = quint16((dlg.m_nOrder ? 1 : 0) | (dlg.m_nDirection ? 2 : 0));
    UpdatePreview();
}

// ---------------------------------------------------------------- list file

QString gf_BrowseOpenFile(QWidget* parent, const QString& current, const QString& suffix, const QString& filter)
{
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(suffix);
    dlg.setNameFilter(filter);
    if (!current.isEmpty()) {
        dlg.setDirectory(QFileInfo(current).absolutePath());
        dlg.selectFile(current);
    }
    if (CUiScript::Exec(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

CDlgTextFilePage::CDlgTextFilePage() : CDlgTextVarPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddRadio(IDC_TXT, QStringLiteral("TxT"), true), 0, 0);
    grid->addWidget(AddRadio(IDC_EXCEL, QStringLiteral("Excel")), 0, 1);
    grid->addWidget(AddStatic(IDC_LFILE, gf_Str("FILENAME", "File name")), 1, 0);
    grid->addWidget(AddEdit(IDC_FILE), 1, 1);
    QPushButton* browse = AddButton(IDC_BROWSE, QStringLiteral(">>"));
    browse->setAutoDefault(false);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(AddStatic(IDC_LFIELD, gf_Str("FIELDNAME", "Field name")), 2, 0);
    grid->addWidget(AddCombo(IDC_FIELD), 2, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LLINE, gf_Str("LINENO", "Line no.")), 3, 0);
    grid->addWidget(AddEdit(IDC_LINE), 3, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_AUTORESET, gf_Str("AUTORESET", "Auto reset")), 4, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_READALL, gf_Str("READALLLINE", "Read all line")), 5, 0, 1, 3);
    grid->setRowStretch(6, 1);
    auto preview = [this] {
        if (!m_bLoading)
            UpdatePreview();
    };
    HandleControl(IDC_FILE, EN_CHANGE, preview);
    HandleControl(IDC_LINE, EN_CHANGE, preview);
    HandleClick(IDC_AUTORESET, preview);
    HandleClick(IDC_READALL, [this] {
        UpdateReadAllState();
        UpdatePreview();
    });
    HandleClick(IDC_TXT, [this] { OnListKind(LISTFILE_TXT); });
    HandleClick(IDC_EXCEL, [this] { OnListKind(LISTFILE_EXCEL); });
    HandleControl(IDC_FIELD, CBN_SELCHANGE, [this] { OnSelectField(); });
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
    ShowKind();
}

void CDlgTextFilePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FILE, m_strFileName);
    DDX_Text(pDX, IDC_LINE, m_nLineNo);
    DDV_MinMaxInt(pDX, m_nLineNo, 0, 1000000);
    DDX_Check(pDX, IDC_AUTORESET, m_bAutoReset);
    DDX_Check(pDX, IDC_READALL, m_bReadAll);
}

void CDlgTextFilePage::ShowKind()
{
    // Any kind but a text is shown as a spreadsheet.
    const bool txt = m_nListKind == LISTFILE_TXT;
    SetCheck(IDC_TXT, txt ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_EXCEL, txt ? BST_UNCHECKED : BST_CHECKED);
    ShowDlgItem(IDC_LFIELD, !txt);
    ShowDlgItem(IDC_FIELD, !txt);
}

void CDlgTextFilePage::LoadFrom(const CEntText& t)
{
    m_nListKind = t.m_nListKind;
    m_strFileName = t.m_strFileName;
    m_nLineNo = t.m_nLineNo;
    m_bAutoReset = (t.m_nFileFlag & FILE_FLAG_AUTORESET) ? 1 : 0;
    m_bReadAll = (t.m_nFileFlag & FILE_FLAG_READALL) ? 1 : 0;
    m_strFieldName = t.m_strFieldName;
    m_bLoading = true;
    ResetContent(IDC_FIELD);
    UpdateData(false);
    ShowKind();
    UpdateReadAllState();
    m_bLoading = false;
    if (m_nListKind != LISTFILE_TXT)
        UpdatePreview();
}

bool CDlgTextFilePage::SaveTo(CEntText& t)
{
    if (!UpdateData(true))
        return false;
    t.m_nListKind = m_nListKind;
    t.m_strFileName = m_strFileName;
    t.m_nLineNo = m_nLineNo;
    t.m_nFileFlag = (m_bAutoReset ? FILE_FLAG_AUTORESET : 0) | (m_bReadAll ? FILE_FLAG_READALL : 0);
    t.m_strFieldName = m_strFieldName;
    return true;
}

void CDlgTextFilePage::UpdateReadAllState()
{
    if (m_nListKind != LISTFILE_TXT) {
        // Rows of a spreadsheet are always read one by one; the switch keeps its value.
        ShowDlgItem(IDC_READALL, false);
        EnableDlgItem(IDC_AUTORESET, true);
        EnableDlgItem(IDC_LINE, true);
        return;
    }
    ShowDlgItem(IDC_READALL, true);
    const bool all = GetCheck(IDC_READALL) == BST_CHECKED;
    m_bReadAll = all ? 1 : 0;
    EnableDlgItem(IDC_AUTORESET, !all);
    EnableDlgItem(IDC_LINE, !all);
}

void CDlgTextFilePage::UpdatePreview()
{
    const QString file = GetDlgItemText(IDC_FILE);
    if (m_nListKind == LISTFILE_TXT) {
        CEntText t;
        t.m_bVarText = 1;
        t.m_nVarKind = VARTEXT_LISTFILE;
        t.m_strFileName = file;
        t.m_nLineNo = std::clamp(GetDlgItemText(IDC_LINE).toInt(), 0, 1000000);
        t.m_nFileFlag = GetCheck(IDC_READALL) == BST_CHECKED ? FILE_FLAG_READALL : 0;
        // A file that cannot be read shows nothing rather than an old value.
        emit textString(t.UpdateValue() ? t.m_strText : QString());
        return;
    }
    if (file.isEmpty())
        return;
    QStringList fields;
    const bool readable = gf_ReadFieldFromExcel(file, QString(), fields) >= 0;
    const bool loading = m_bLoading;
    m_bLoading = true;
    ResetContent(IDC_FIELD);
    for (const QString& f : fields)
        AddString(IDC_FIELD, f);
    const int sel = int(fields.lastIndexOf(m_strFieldName));
    if (sel >= 0) {
        SetCurSel(IDC_FIELD, sel);
    } else if (readable) {
        // A field the sheet lacks becomes its first. A workbook that cannot be read (moved,
        // being written) keeps the text's field: the next apply would otherwise lose it.
        m_strFieldName = fields.value(0);
        SetCurSel(IDC_FIELD, fields.isEmpty() ? -1 : 0);
    }
    m_bLoading = loading;
    if (!m_bLoading)
        emit textString(QString());
}

void CDlgTextFilePage::OnListKind(int kind)
{
    m_nListKind = kind;
    ShowKind();
    UpdateReadAllState();
    UpdatePreview();
}

void CDlgTextFilePage::OnSelectField()
{
    const int sel = GetCurSel(IDC_FIELD);
    if (m_bLoading || sel < 0 || GetItemText(IDC_FIELD, sel) == m_strFieldName)
        return;
    m_strFieldName = GetItemText(IDC_FIELD, sel);
    UpdatePreview();
}

void CDlgTextFilePage::OnBrowse()
{
    QString suffix, filter;
    if (m_nListKind == LISTFILE_TXT) {
        suffix = QStringLiteral("txt");
        filter = QStringLiteral("Text files(*.txt)");
    } else if (m_nListKind == LISTFILE_EXCEL) {
        suffix = QStringLiteral("xls");
        filter = QStringLiteral("Excel files(*.xls)");
    } else {
        return;
    }
    const QString path = gf_BrowseOpenFile(this, GetDlgItemText(IDC_FILE), suffix, filter);
    if (path.isEmpty())
        return;
    m_bLoading = true;
    SetDlgItemText(IDC_FILE, path);
    m_bLoading = false;
    UpdatePreview();
}

// ---------------------------------------------------------------- dynamic file

CDlgTextFileNamePage::CDlgTextFileNamePage() : CDlgTextVarPage(IDD)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LFILE, gf_Str("FILENAME", "File name")), 0, 0);
    grid->addWidget(AddEdit(IDC_FILE), 0, 1);
    QPushButton* browse = AddButton(IDC_BROWSE, QStringLiteral(">>"));
    browse->setAutoDefault(false);
    grid->addWidget(browse, 0, 2);
    grid->setRowStretch(1, 1);
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
}

void CDlgTextFileNamePage::OnBrowse()
{
    const QString path =
        gf_BrowseOpenFile(this, GetDlgItemText(IDC_FILE), QStringLiteral("txt"), QStringLiteral("Text files(*.txt)"));
    if (path.isEmpty())
        return;
    SetDlgItemText(IDC_FILE, path);
    CEntText t;
    t.m_bVarText = 1;
    t.m_nVarKind = VARTEXT_DYNFILE;
    t.m_strFileName = path;
    // A file that cannot be read shows nothing rather than an old text.
    emit textString(t.UpdateValue() ? t.m_strText : QString());
}

void CDlgTextFileNamePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FILE, m_strFileName);
}

void CDlgTextFileNamePage::LoadFrom(const CEntText& t)
{
    m_strFileName = t.m_strFileName;
    m_bLoading = true;
    UpdateData(false);
    m_bLoading = false;
}

bool CDlgTextFileNamePage::SaveTo(CEntText& t)
{
    if (!UpdateData(true))
        return false;
    t.m_strFileName = m_strFileName;
    return true;
}

std::vector<CDlgTextVarPage*> gf_CreateTextVarPages(QWidget* parent)
{
    std::vector<CDlgTextVarPage*> pages{new CDlgTextKeyboardPage, new CDlgTextDatePage, new CDlgTextSerialPage,
                                        new CDlgTextFilePage, new CDlgTextFileNamePage};
    for (CDlgTextVarPage* p : pages) {
        p->Create(parent, true);
        p->ShowWindow(SW_HIDE);
    }
    return pages;
}
