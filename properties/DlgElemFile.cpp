#include "properties/DlgElemFile.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>

CDlgElemFile::CDlgElemFile(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddRadio(IDC_TXT, QStringLiteral("TxT"), true), row, 0);
    grid->addWidget(AddRadio(IDC_EXCEL, QStringLiteral("Excel")), row++, 1);
    grid->addWidget(AddStatic(IDC_LFILE, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_FILE), row, 1);
    grid->addWidget(AddButton(IDC_BROWSE, QStringLiteral(">>")), row++, 2);
    grid->addWidget(AddStatic(IDC_LLINE, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_LINE), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LINC, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_INC), row++, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LFIELD, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_FIELD), row++, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_AUTORESET, QString()), row, 0);
    grid->addWidget(AddCheck(IDC_READALL, QString()), row++, 1);
    grid->addWidget(AddCheck(IDC_UNICODE, QStringLiteral("Unicode")), row, 0);
    grid->addWidget(AddStatic(IDC_LALLOWED, QString()), row, 1);
    grid->addWidget(AddMultiEdit(IDC_ALLOWED), row++, 2);
    HandleClick(IDC_TXT, [this] { OnKind(TEXTFILE_TXT); });
    HandleClick(IDC_EXCEL, [this] { OnKind(TEXTFILE_EXCEL); });
    HandleClick(IDC_BROWSE, [this] { OnBrowse(); });
    HandleClick(IDC_AUTORESET, [this] { RefreshFields(); });
    HandleClick(IDC_READALL, [this] {
        UpdateReadAllState();
        RefreshFields();
    });
    HandleControl(IDC_LINE, EN_CHANGE, [this] { RefreshFields(); });
    // The path is taken when its edit is left, not on every keystroke.
    HandleControl(IDC_FILE, EN_KILLFOCUS, [this] { RefreshFields(); });
    HandleControl(IDC_FIELD, CBN_SELCHANGE, [this] { OnSelectField(); });
}

bool CDlgElemFile::OnInitDialog()
{
    SetDlgItemText(IDC_LFILE, gf_Str("FILENAME", "File name"));
    SetDlgItemText(IDC_LLINE, gf_Str("LINENO", "Line no."));
    SetDlgItemText(IDC_LINC, gf_Str("INC", "Inc."));
    SetDlgItemText(IDC_LFIELD, gf_Str("FIELDNAME", "Field name"));
    SetDlgItemText(IDC_AUTORESET, gf_Str("AUTORESET", "Auto reset"));
    SetDlgItemText(IDC_READALL, gf_Str("READALLLINE", "Read all line"));
    SetDlgItemText(IDC_LALLOWED, gf_Str("ALLCHARSUSES", "All chars that possiable be use"));
    for (int id : {int(IDC_LALLOWED), int(IDC_ALLOWED), int(IDC_UNICODE)})
        ShowDlgItem(id, false);
    // Any kind but a text file opens as Excel.
    m_nFileKind = m_elem.m_nFileKind == TEXTFILE_TXT ? TEXTFILE_TXT : TEXTFILE_EXCEL;
    m_strPath = m_elem.m_strPath;
    m_nLine = m_elem.m_nCurLine + 1;
    m_nInc = m_elem.m_nIncrement;
    m_strAllowed = m_elem.m_strAllowed;
    m_bAutoReset = m_elem.m_bAutoReset ? 1 : 0;
    m_bReadAll = m_elem.m_bReadAllLines ? 1 : 0;
    m_strFieldName = m_elem.m_strFieldName;
    m_strFieldsOf.clear();
    m_bRefreshing = true;
    CDlgElemBase::OnInitDialog();
    m_bRefreshing = false;
    SetCheck(IDC_READALL, m_bReadAll ? BST_CHECKED : BST_UNCHECKED);
    SetRadioIndex(IDC_TXT, m_nFileKind == TEXTFILE_EXCEL ? 1 : 0);
    OnKind(m_nFileKind);
    return true;
}

void CDlgElemFile::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FILE, m_strPath);
    DDX_Text(pDX, IDC_LINE, m_nLine);
    DDV_MinMaxInt(pDX, m_nLine, 0, 1000000);
    DDX_Text(pDX, IDC_INC, m_nInc);
    DDX_Check(pDX, IDC_AUTORESET, m_bAutoReset);
    DDX_Text(pDX, IDC_ALLOWED, m_strAllowed);
}

void CDlgElemFile::OnKind(int kind)
{
    m_nFileKind = kind;
    ShowDlgItem(IDC_LFIELD, kind == TEXTFILE_EXCEL);
    ShowDlgItem(IDC_FIELD, kind == TEXTFILE_EXCEL);
    m_strFieldsOf.clear();
    UpdateReadAllState();
    RefreshFields();
}

void CDlgElemFile::UpdateReadAllState()
{
    if (m_nFileKind == TEXTFILE_TXT) {
        ShowDlgItem(IDC_READALL, true);
        m_bReadAll = GetCheck(IDC_READALL) == BST_CHECKED ? 1 : 0;
        EnableDlgItem(IDC_AUTORESET, !m_bReadAll);
        EnableDlgItem(IDC_LINE, !m_bReadAll);
    } else {
        // The read-all value stays as it was, hidden.
        ShowDlgItem(IDC_READALL, false);
        EnableDlgItem(IDC_AUTORESET, true);
        EnableDlgItem(IDC_LINE, true);
    }
}

void CDlgElemFile::RefreshFields()
{
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    // Values only; a refused number is left for the save to report.
    m_strPath = GetDlgItemText(IDC_FILE);
    m_strAllowed = GetDlgItemText(IDC_ALLOWED);
    m_bAutoReset = GetCheck(IDC_AUTORESET) == BST_CHECKED ? 1 : 0;
    if (m_nFileKind == TEXTFILE_EXCEL && !m_strPath.isEmpty() && m_strPath != m_strFieldsOf) {
        m_strFieldsOf = m_strPath;
        QStringList fields;
        gf_ReadExcelFields(m_strPath, fields);
        ResetContent(IDC_FIELD);
        for (const QString& f : fields)
            AddString(IDC_FIELD, f);
        const int at = int(fields.indexOf(m_strFieldName));
        if (at >= 0) {
            SetCurSel(IDC_FIELD, at);
        } else {
            m_strFieldName = fields.isEmpty() ? QString() : fields.first();
            SetCurSel(IDC_FIELD, fields.isEmpty() ? -1 : 0);
        }
    }
    m_bRefreshing = false;
}

void CDlgElemFile::OnSelectField()
{
    const int sel = GetCurSel(IDC_FIELD);
    const QString name = sel >= 0 ? GetItemText(IDC_FIELD, sel) : QString();
    if (name != m_strFieldName) {
        m_strFieldName = name;
        RefreshFields();
    }
}

void CDlgElemFile::OnBrowse()
{
    const bool excel = m_nFileKind == TEXTFILE_EXCEL;
    QString path = GetDlgItemText(IDC_FILE);
    if (!gf_ChooseElemFile(this, excel ? QStringLiteral("Excel files(*.xls)") : QStringLiteral("Text files(*.txt)"),
                           excel ? QStringLiteral("xls") : QStringLiteral("txt"), path))
        return;
    SetDlgItemText(IDC_FILE, path);
    RefreshFields();
}

bool CDlgElemFile::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    // A path typed but never left still gets its fields.
    RefreshFields();
    m_elem.m_nFileKind = m_nFileKind;
    m_elem.m_strPath = m_strPath;
    m_elem.m_nCurLine = std::max(0, m_nLine - 1);
    m_elem.m_nIncrement = m_nInc;
    m_elem.m_bAutoReset = m_bAutoReset;
    m_elem.m_bReadAllLines = m_bReadAll;
    m_elem.m_strFieldName = m_nFileKind == TEXTFILE_EXCEL && GetCurSel(IDC_FIELD) >= 0 ? m_strFieldName : QString();
    m_elem.m_strAllowed = m_strAllowed;
    return true;
}
