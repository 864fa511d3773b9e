#include "properties/DlgElemDate.h"

#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/Registry.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>

namespace {

// Caption key and text of each part's radio.
const struct { const char* key; const char* text; } PART_LABELS[] = {
    {"YEAR", "Year"},           {"YEAR", "Year"},           {"MONTH", "Month"},       {"DAYOFMONTH", "Day of month"},
    {"DAYOFYEAR", "Day of year"}, {"DAYOFWEEK", "Day of week"}, {"WEEKOFYEAR", "Week of year"},
};

// Lines of the name list per part: the count and the prompt's word (none for the year).
int NameCount(int part)
{
    switch (part) {
    case DATEPART_YEAR4: return TEXTDATE_YEARNAMES;
    case DATEPART_MONTH: return 12;
    case DATEPART_DAY: return 31;
    case DATEPART_DAYOFWEEK: return 7;
    case DATEPART_WEEK: return 53;
    default: return 0;
    }
}

} // namespace

CDlgElemDate::CDlgElemDate(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (int part = 0; part < int(std::size(PART_IDS)); ++part)
        grid->addWidget(AddRadio(PART_IDS[part], QString(), part == 0), row++, 0);
    grid->addWidget(AddCheck(IDC_USERDEF, QString()), row++, 0);
    grid->addWidget(AddList(IDC_NAMES), 0, 1, row, 2);
    grid->addWidget(AddStatic(IDC_LOFFSET, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_OFFSETKIND), row, 1);
    auto* offset = new CUpDownEdit(this);
    Bind(IDC_OFFSET, offset);
    grid->addWidget(offset, row++, 2);
    grid->addWidget(AddCheck(IDC_CALENDAR, QString()), row++, 0, 1, 3);
    for (int id : PART_IDS)
        HandleClick(id, [this] { UpdateNameList(); });
    HandleClick(IDC_USERDEF, [this] { UpdateNameList(); });
    HandleClick(IDC_CALENDAR, [this] {
        UpdateData(true);
        UpdatePartCaptions();
    });
    HandleControl(IDC_NAMES, LBN_DBLCLK, [this] { OnEditName(); });
    // The arrows step the count by one, up or down, without bounds of their own.
    connect(offset, &CUpDownEdit::Stepped, this, [this](int d) {
        UpdateData(true);
        m_nDateOffset += d;
        UpdateData(false);
    });
}

QString CDlgElemDate::NamePrompt(int part, int i)
{
    switch (part) {
    case DATEPART_YEAR4: return QStringLiteral("%1=").arg(TEXTDATE_FIRSTYEAR + i);
    case DATEPART_MONTH: return QStringLiteral("Month%1=").arg(i + 1, 2);
    case DATEPART_DAY:
    case DATEPART_DAYOFWEEK: return QStringLiteral("Day%1=").arg(i + 1, 2);
    case DATEPART_WEEK: return QStringLiteral("Week%1=").arg(i + 1, 2);
    default: return QString();
    }
}

bool CDlgElemDate::OnInitDialog()
{
    ResetContent(IDC_OFFSETKIND);
    AddString(IDC_OFFSETKIND, gf_Str("BYDAY", "By Day"));
    AddString(IDC_OFFSETKIND, gf_Str("BYMONTH", "By Month"));
    AddString(IDC_OFFSETKIND, gf_Str("BYYEAR", "By Year"));
    SetDlgItemText(IDC_LOFFSET, gf_Str("DATEOFFSET", "Date Offset"));
    ShowDlgItem(IDC_CALENDAR, true);
    m_nOffsetKind = std::clamp(m_elem.m_nOffsetKind, 0, 2);
    m_nDatePart = m_elem.m_nDatePart >= DATEPART_YEAR4 && m_elem.m_nDatePart <= DATEPART_WEEK ? m_elem.m_nDatePart : -1;
    m_nDateOffset = m_elem.m_nOffset;
    m_bUserDefine = m_elem.m_bUserDefine ? 1 : 0;
    m_bCalendar = m_elem.m_bCalendar ? 1 : 0;
    UpdatePartCaptions();
    SetDlgItemText(IDC_USERDEF, gf_Str("USERDEF", "User Define"));
    SetDlgItemText(IDC_CALENDAR, gf_Str("PERSIANCALE", "Persian calendar"));
    CDlgElemBase::OnInitDialog();
    UpdateNameList();
    return true;
}

void CDlgElemDate::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_YEAR4, m_nDatePart);
    DDX_CBIndex(pDX, IDC_OFFSETKIND, m_nOffsetKind);
    DDX_Text(pDX, IDC_OFFSET, m_nDateOffset);
    DDX_Check(pDX, IDC_USERDEF, m_bUserDefine);
    DDX_Check(pDX, IDC_CALENDAR, m_bCalendar);
}

void CDlgElemDate::UpdatePartCaptions()
{
    CTextElementDate e;
    e.m_bCalendar = m_bCalendar;
    for (int part = 0; part < int(std::size(PART_IDS)); ++part) {
        e.m_nDatePart = part;
        SetDlgItemText(PART_IDS[part],
                       gf_Str(PART_LABELS[part].key, PART_LABELS[part].text) + QLatin1Char('-') + e.GetStr(0, 0));
    }
}

void CDlgElemDate::UpdateNameList()
{
    UpdateData(true);
    ShowDlgItem(IDC_USERDEF, m_nDatePart == DATEPART_YEAR4);
    const int count = NameCount(m_nDatePart);
    if (count == 0) {
        // The list keeps its lines while hidden.
        ShowDlgItem(IDC_NAMES, false);
        return;
    }
    ResetContent(IDC_NAMES);
    for (int i = 0; i < count; ++i)
        AddString(IDC_NAMES, NamePrompt(m_nDatePart, i) + m_elem.m_strNames[i]);
    ShowDlgItem(IDC_NAMES, m_nDatePart != DATEPART_YEAR4 || m_bUserDefine);
}

void CDlgElemDate::OnEditName()
{
    const int i = GetCurSel(IDC_NAMES);
    if (i < 0 || i >= TEXTDATE_NAMES)
        return;
    const QString prompt = NamePrompt(m_nDatePart, i);
    QWidget* active = gf_GetActiveWnd();
    gf_SetActiveWnd(this);
    QString name = m_elem.m_strNames[i];
    if (gf_DlgInputOne(name, prompt, QString(), QString()) == IDOK) {
        // The element takes the name at once; the list line shows it.
        m_elem.m_strNames[i] = name;
        DeleteString(IDC_NAMES, i);
        InsertString(IDC_NAMES, i, prompt + name);
    }
    gf_SetActiveWnd(active);
}

bool CDlgElemDate::SaveToElement()
{
    if (!UpdateData(true))
        return false;
    // With no part chosen an older element keeps printing its whole date format.
    m_elem.m_nDatePart = m_nDatePart >= 0 ? m_nDatePart : m_elem.m_nDatePart;
    m_elem.m_nOffset = m_nDateOffset;
    m_elem.m_nOffsetKind = std::max(0, m_nOffsetKind);
    m_elem.m_bUserDefine = m_bUserDefine;
    m_elem.m_bCalendar = m_bCalendar;
    return true;
}
