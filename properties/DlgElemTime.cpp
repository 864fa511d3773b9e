#include "properties/DlgElemTime.h"

#include "platform/fennix/config/Language.h"
#include "properties/DlgTimeRange.h"

#include <QVBoxLayout>

CDlgElemTime::CDlgElemTime(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* box = new QVBoxLayout(this);
    box->addWidget(AddRadio(IDC_HOUR24, QString(), true));
    for (int id : {int(IDC_HOUR12), int(IDC_MINUTE), int(IDC_SECOND), int(IDC_SECTION)})
        box->addWidget(AddRadio(id, QString()));
    box->addWidget(AddList(IDC_SECTIONS));
    for (int id : {int(IDC_HOUR24), int(IDC_HOUR12), int(IDC_MINUTE), int(IDC_SECOND)})
        HandleClick(id, [this] { ShowDlgItem(IDC_SECTIONS, false); });
    HandleClick(IDC_SECTION, [this] { ShowDlgItem(IDC_SECTIONS, true); });
    HandleControl(IDC_SECTIONS, LBN_DBLCLK, [this] { EditTimeSection(); });
}

QString CDlgElemTime::SectionLine(int section) const
{
    return m_elem.GetStartTimeStr(section) + QStringLiteral("-->") + m_elem.GetEndTimeStr(section) + QLatin1Char('=')
           + m_elem.m_strSecText[section];
}

bool CDlgElemTime::OnInitDialog()
{
    const QString hour = gf_Str("HOUR", "Hour");
    SetDlgItemText(IDC_HOUR24, hour + QStringLiteral("-24"));
    SetDlgItemText(IDC_HOUR12, hour + QStringLiteral("-12"));
    SetDlgItemText(IDC_MINUTE, gf_Str("MINUTE", "Minute"));
    SetDlgItemText(IDC_SECOND, gf_Str("SECOND", "Second"));
    SetDlgItemText(IDC_SECTION, gf_Str("TIMESEC", "Time section"));
    m_nKind = m_elem.m_nKind;
    ResetContent(IDC_SECTIONS);
    for (int i = 0; i < TEXTTIME_SECTIONS; ++i)
        AddString(IDC_SECTIONS, SectionLine(i));
    ShowDlgItem(IDC_SECTIONS, m_nKind == TEXTTIME_SECTION);
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemTime::DoDataExchange(CDataExchange* pDX)
{
    DDX_Radio(pDX, IDC_HOUR24, m_nKind);
}

bool CDlgElemTime::SaveToElement()
{
    UpdateData(true);
    m_elem.m_nKind = m_nKind;
    return true;
}

void CDlgElemTime::EditTimeSection()
{
    const int sel = GetCurSel(IDC_SECTIONS);
    if (sel < 0 || sel >= TEXTTIME_SECTIONS)
        return;
    CDlgTimeRange dlg(this);
    int h = 0, m = 0, s = 0;
    gf_GetTime(m_elem.m_nSecStart[sel], h, m, s);
    dlg.m_timeStart = QTime(h, m, s);
    gf_GetTime(m_elem.m_nSecEnd[sel], h, m, s);
    dlg.m_timeEnd = QTime(h, m, s);
    dlg.m_strText = m_elem.m_strSecText[sel];
    if (dlg.DoModal() != IDOK)
        return;
    m_elem.m_strSecText[sel] = dlg.m_strText;
    m_elem.m_nSecStart[sel] = dlg.m_timeStart.hour() * 3600 + dlg.m_timeStart.minute() * 60 + dlg.m_timeStart.second();
    m_elem.m_nSecEnd[sel] = dlg.m_timeEnd.hour() * 3600 + dlg.m_timeEnd.minute() * 60 + dlg.m_timeEnd.second();
    DeleteString(IDC_SECTIONS, sel);
    InsertString(IDC_SECTIONS, sel, SectionLine(sel));
    SetCurSel(IDC_SECTIONS, sel);
}
