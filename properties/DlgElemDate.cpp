#include "properties/DlgElemDate.h"

#include "platform/fennix/Language.h"
#include "properties/DlgTextVarPages.h"

#include <QDir>
#include <QGridLayout>

CDlgElemDate::CDlgElemDate(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddList(IDC_LIST), 0, 0, 1, 3);
    grid->addWidget(AddStatic(IDC_LOFFSET, QString()), 1, 0);
    grid->addWidget(AddCombo(IDC_OFFSETKIND), 1, 1);
    grid->addWidget(AddEdit(IDC_OFFSET), 1, 2);
    grid->addWidget(AddStatic(IDC_PREVIEW, QString()), 2, 0, 1, 3);
    HandleControl(IDC_LIST, LBN_SELCHANGE, [this] { ShowPreview(); });
    HandleControl(IDC_OFFSETKIND, CBN_SELCHANGE, [this] { ShowPreview(); });
    HandleControl(IDC_OFFSET, EN_CHANGE, [this] { ShowPreview(); });
}

bool CDlgElemDate::OnInitDialog()
{
    SetDlgItemText(IDC_LOFFSET, gf_Str("DATEOFFSET", "Offset"));
    ResetContent(IDC_OFFSETKIND);
    AddString(IDC_OFFSETKIND, gf_Str("BYDAY", "By Day"));
    AddString(IDC_OFFSETKIND, gf_Str("BYMONTH", "By Month"));
    AddString(IDC_OFFSETKIND, gf_Str("BYYEAR", "By Year"));
    m_codes.assign(1, CDateCode(0));
    const QDir dir(CDlgTextDatePage::DateFolder());
    for (const QString& f : dir.entryList({QStringLiteral("*.date")}, QDir::Files, QDir::Name).mid(0, 100)) {
        CDateCode c;
        if (c.ReadFile(dir.filePath(f)))
            m_codes.push_back(c);
    }
    ResetContent(IDC_LIST);
    for (const CDateCode& c : m_codes)
        AddString(IDC_LIST, c.GetDateName() + QLatin1Char('(') + c.GetDateText(0, 0) + QLatin1Char(')'));
    m_nOffsetKind = std::clamp(m_elem.m_nOffsetKind, 0, 2);
    m_nOffset = m_elem.m_nOffset;
    CDlgElemBase::OnInitDialog();
    GetSelDateCode();
    ShowPreview();
    return true;
}

void CDlgElemDate::GetSelDateCode()
{
    int sel = -1;
    for (int i = 0; i < int(m_codes.size()); ++i)
        if (m_codes[size_t(i)] == *m_elem.m_pDate)
            sel = i;
    if (sel < 0)
        for (int i = 0; i < int(m_codes.size()); ++i)
            if (m_codes[size_t(i)].GetDateName() == m_elem.m_pDate->GetDateName())
                sel = i;
    SetCurSel(IDC_LIST, sel);
}

void CDlgElemDate::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_OFFSETKIND, m_nOffsetKind);
    DDX_Text(pDX, IDC_OFFSET, m_nOffset);
}

void CDlgElemDate::ShowPreview()
{
    const int sel = GetCurSel(IDC_LIST);
    const CDateCode& code = sel >= 0 && sel < int(m_codes.size()) ? m_codes[size_t(sel)] : *m_elem.m_pDate;
    bool ok = false;
    const int offset = GetDlgItemInt(IDC_OFFSET, &ok);
    SetDlgItemText(IDC_PREVIEW, code.GetDateText(std::max(0, GetCurSel(IDC_OFFSETKIND)), ok ? offset : 0));
}

bool CDlgElemDate::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    const int sel = GetCurSel(IDC_LIST);
    if (sel >= 0 && sel < int(m_codes.size()))
        *m_elem.m_pDate = m_codes[size_t(sel)];
    m_elem.m_nOffsetKind = std::clamp(m_nOffsetKind, 0, 2);
    m_elem.m_nOffset = m_nOffset;
    return true;
}
