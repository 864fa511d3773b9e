#include "properties/DlgElemDate.h"

#include "platform/fennix/text/DateCode.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/Language.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>

namespace {

struct PartRow
{
    const char* key;
    const char* text;
};
const PartRow PART_ROWS[7] = {
    {"YEAR", "Year"},          {"YEAR", "Year"},        {"MONTH", "Month"},         {"DAYOFMONTH", "Day of month"},
    {"DAYOFYEAR", "Day of year"}, {"DAYOFWEEK", "Day of week"}, {"WEEKOFYEAR", "Week of year"},
};

// Lines of the name list by part: count and the text before "%d" (none: no list).
struct NameRows
{
    int count;
    const char* prefix;
};
NameRows NamesOf(int part)
{
    switch (part) {
    case DATEPART_YEAR4: return {50, nullptr};
    case DATEPART_MONTH: return {12, "Month"};
    case DATEPART_DAY: return {31, "Day"};
    case DATEPART_DAYOFWEEK: return {7, "Day"};
    case DATEPART_WEEK: return {53, "Week"};
    default: return {0, nullptr};
    }
}

} // namespace

CDlgElemDate::CDlgElemDate(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 7; ++i)
        grid->addWidget(AddRadio(PART_RADIOS[i], QString(), i == 0), i, 0);
    grid->addWidget(AddCheck(IDC_USERDEFINE, QString()), 7, 0);
    grid->addWidget(AddList(IDC_NAMES), 0, 1, 8, 2);
    grid->addWidget(AddStatic(IDC_LOFFSET, QString()), 8, 0);
    grid->addWidget(AddCombo(IDC_OFFSETKIND), 8, 1);
    auto* offset = new CUpDownEdit(this);
    grid->addWidget(Bind(IDC_OFFSET, offset), 8, 2);
    grid->addWidget(AddCheck(IDC_CALENDAR, QString()), 9, 0, 1, 3);
    for (int id : PART_RADIOS)
        HandleClick(id, [this] { UpdateNameList(); });
    HandleClick(IDC_USERDEFINE, [this] { UpdateNameList(); });
    HandleClick(IDC_CALENDAR, [this] {
        UpdateData(true);
        UpdatePartCaptions();
    });
    HandleControl(IDC_NAMES, LBN_DBLCLK, [this] { OnEditName(); });
    // Up adds a day (month, year) to the offset, down takes one away.
    connect(offset, &CUpDownEdit::Stepped, this, [this](int delta) {
        if (!UpdateData(true))
            return;
        m_nDateOffset += delta > 0 ? 1 : -1;
        UpdateData(false);
    });
}

bool CDlgElemDate::OnInitDialog()
{
    ResetContent(IDC_OFFSETKIND);
    AddString(IDC_OFFSETKIND, gf_Str("BYDAY", "By Day"));
    AddString(IDC_OFFSETKIND, gf_Str("BYMONTH", "By Month"));
    AddString(IDC_OFFSETKIND, gf_Str("BYYEAR", "By Year"));
    SetCurSel(IDC_OFFSETKIND, m_elem.m_nOffsetKind >= 0 && m_elem.m_nOffsetKind <= 2 ? m_elem.m_nOffsetKind : -1);
    SetDlgItemText(IDC_LOFFSET, gf_Str("DATEOFFSET", "Date Offset"));
    ShowDlgItem(IDC_CALENDAR, true);
    m_nDatePart = m_elem.m_nDatePart >= DATEPART_YEAR4 && m_elem.m_nDatePart <= DATEPART_WEEK ? m_elem.m_nDatePart : -1;
    m_nDateOffset = m_elem.m_nOffset;
    m_bUserDefine = m_elem.m_bUserDefine ? 1 : 0;
    m_bCalendar = m_elem.m_bCalendar ? 1 : 0;
    UpdatePartCaptions();
    SetDlgItemText(IDC_USERDEFINE, gf_Str("USERDEF", "User Define"));
    SetDlgItemText(IDC_CALENDAR, gf_Str("PERSIANCALE", "Persian calendar"));
    CDlgElemBase::OnInitDialog();
    UpdateNameList();
    return true;
}

void CDlgElemDate::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_YEAR4, m_nDatePart);
    DDX_Text(pDX, IDC_OFFSET, m_nDateOffset);
    DDX_Check(pDX, IDC_USERDEFINE, m_bUserDefine);
    DDX_Check(pDX, IDC_CALENDAR, m_bCalendar);
}

void CDlgElemDate::UpdatePartCaptions()
{
    CTextElementDate sample;
    sample.m_bCalendar = m_bCalendar;
    for (int part = 0; part < 7; ++part) {
        sample.m_nDatePart = part;
        SetDlgItemText(PART_RADIOS[part],
                       gf_Str(PART_ROWS[part].key, PART_ROWS[part].text) + QLatin1Char('-') + sample.GetStr(0, 0));
    }
}

QString CDlgElemDate::NamePrompt(int i) const
{
    const NameRows rows = NamesOf(m_nDatePart);
    if (!rows.count)
        return QString();
    if (!rows.prefix)
        return QStringLiteral("%1=").arg(2001 + i);
    return QString::fromLatin1(rows.prefix) + QStringLiteral("%1=").arg(i + 1, 2);
}

void CDlgElemDate::UpdateNameList()
{
    UpdateData(true);
    ShowDlgItem(IDC_USERDEFINE, false);
    const NameRows rows = NamesOf(m_nDatePart);
    if (!rows.count) {
        // The list keeps its lines, hidden.
        ShowDlgItem(IDC_NAMES, false);
        return;
    }
    ResetContent(IDC_NAMES);
    for (int i = 0; i < rows.count; ++i)
        AddString(IDC_NAMES, NamePrompt(i) + m_elem.m_strNames[i]);
    if (m_nDatePart == DATEPART_YEAR4) {
        ShowDlgItem(IDC_USERDEFINE, true);
        ShowDlgItem(IDC_NAMES, m_bUserDefine != 0);
    } else {
        ShowDlgItem(IDC_NAMES, true);
    }
}

void CDlgElemDate::OnEditName()
{
    const int i = GetCurSel(IDC_NAMES);
    if (i < 0 || i >= CTextElementDate::NAME_COUNT)
        return;
    const QString prompt = NamePrompt(i);
    QString value = m_elem.m_strNames[i];
    if (gf_DlgInputOne(value, prompt, QString(), QString()) != IDOK)
        return;
    m_elem.m_strNames[i] = value;
    DeleteString(IDC_NAMES, i);
    InsertString(IDC_NAMES, i, prompt + value);
    SetCurSel(IDC_NAMES, i);
}

bool CDlgElemDate::SaveToElement()
{
    // A refused offset keeps its former value; the save goes on.
    UpdateData(true);
    m_elem.m_nDatePart = m_nDatePart;
    m_elem.m_nOffset = m_nDateOffset;
    m_elem.m_nOffsetKind = GetCurSel(IDC_OFFSETKIND);
    m_elem.m_bUserDefine = m_bUserDefine;
    m_elem.m_bCalendar = m_bCalendar;
    return true;
}
