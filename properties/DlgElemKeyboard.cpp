#include "properties/DlgElemKeyboard.h"

#include "platform/fennix/config/Language.h"

#include <QGridLayout>

namespace {

// Leading digits after optional blanks and sign; none gives 0.
int LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 v = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128 && v < 0x7fffffff)
        v = v * 10 + (t[i++].unicode() - '0');
    v = std::min<qint64>(v, 0x7fffffff);
    return int(negative ? -v : v);
}

} // namespace

CDlgElemKeyboard::CDlgElemKeyboard(QWidget* parent) : CDlgElemBase(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LPROMPT, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_PROMPT), 0, 1);
    grid->addWidget(AddCheck(IDC_FIXEDCOUNT, QString()), 1, 0);
    grid->addWidget(AddEdit(IDC_COUNT), 1, 1);
    grid->addWidget(AddCheck(IDC_PENPARAM, QString()), 2, 0);
    grid->addWidget(AddEdit(IDC_PENTEXT), 2, 1);
    grid->addWidget(AddStatic(IDC_LALLOWED, QString()), 3, 0);
    grid->addWidget(AddMultiEdit(IDC_ALLOWED), 3, 1);
}

bool CDlgElemKeyboard::OnInitDialog()
{
    SetDlgItemText(IDC_LPROMPT, gf_Str("PROMPT", "Prompt"));
    SetDlgItemText(IDC_FIXEDCOUNT, gf_Str("FIXEDCHARCOUNT", "Fixed char count"));
    SetDlgItemText(IDC_PENPARAM, gf_Str("SETPENPARAM", "Set Pen Param"));
    SetDlgItemText(IDC_LALLOWED, gf_Str("ALLCHARSUSES", "All chars that possiable be use"));
    ShowDlgItem(IDC_LALLOWED, false);
    ShowDlgItem(IDC_ALLOWED, false);
    m_strPrompt = m_elem.m_strPrompt;
    m_strAllowed = m_elem.m_strAllowed;
    m_bFixed = m_elem.m_bFixedCount ? 1 : 0;
    m_bPen = m_elem.m_bPenParam ? 1 : 0;
    m_strCount = QString::number(m_elem.m_nCharCount);
    m_strPen = m_elem.m_strPenParam;
    return CDlgElemBase::OnInitDialog();
}

void CDlgElemKeyboard::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_ALLOWED, m_strAllowed);
    DDX_Check(pDX, IDC_FIXEDCOUNT, m_bFixed);
    DDX_Text(pDX, IDC_COUNT, m_strCount);
    DDX_Check(pDX, IDC_PENPARAM, m_bPen);
    DDX_Text(pDX, IDC_PENTEXT, m_strPen);
}

bool CDlgElemKeyboard::SaveToElement()
{
    UpdateData(true);
    m_elem.m_strPrompt = m_strPrompt;
    m_elem.m_strAllowed = m_strAllowed;
    m_elem.m_bFixedCount = m_bFixed;
    m_elem.m_nCharCount = LeadingInt(m_strCount);
    m_elem.m_bPenParam = m_bPen;
    m_elem.m_strPenParam = m_strPen.toUpper();
    return true;
}
