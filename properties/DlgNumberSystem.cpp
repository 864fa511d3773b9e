#include "properties/DlgNumberSystem.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/Language.h"

#include <QGridLayout>

CDlgNumberSystem::CDlgNumberSystem(QWidget* parent) : CDialog(IDD, parent)
{
    for (int i = 0; i < MAX_DIGITS; ++i)
        m_strDigits[i] = i < 10 ? QString(QChar('0' + i)) : i < 36 ? QString(QChar('A' + i - 10)) : QStringLiteral("?");
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddButton(IDC_MAXNUMBER, gf_Str("MAXNUMBER", "Max number")), 0, 0);
    QLineEdit* show = AddEdit(IDC_MAXSHOW);
    show->setReadOnly(true);
    grid->addWidget(show, 0, 1);
    QListWidget* list = AddList(IDC_DIGITS);
    list->setSortingEnabled(true);
    grid->addWidget(list, 1, 0, 1, 2);
    grid->addLayout(AddOkCancelRow(gf_Str("IDOK", "&OK"), gf_Str("IDCANCEL", "&Cancel")), 2, 0, 1, 2);
    HandleClick(IDC_MAXNUMBER, [this] { OnSetMax(); });
    HandleControl(IDC_DIGITS, LBN_DBLCLK, [this] { OnEditDigit(); });
}

bool CDlgNumberSystem::OnInitDialog()
{
    SetWindowText(gf_Str("OTHERNUMSYS", "Other number system"));
    CDialog::OnInitDialog();
    FillList();
    return true;
}

void CDlgNumberSystem::FillList()
{
    SetDlgItemText(IDC_MAXSHOW, QString::number(m_nMaxNumber));
    ResetContent(IDC_DIGITS);
    // The two-place index keeps the sorted list in digit order.
    for (int i = 0; i < m_nMaxNumber && i < MAX_DIGITS; ++i)
        AddString(IDC_DIGITS, QStringLiteral("%1 --> ").arg(i, 2) + m_strDigits[i]);
}

void CDlgNumberSystem::OnSetMax()
{
    QString value = QString::number(m_nMaxNumber);
    if (gf_DlgInputOne(value, gf_Str("MAXNUMBER", "Max number"), QString(), QStringLiteral("(2-64)")) != IDOK)
        return;
    const int n = value.trimmed().toInt();
    if (n < 2 || n > MAX_DIGITS) {
        MessageBox(QStringLiteral("Input value is unvalid!"));
        return;
    }
    m_nMaxNumber = n;
    FillList();
}

void CDlgNumberSystem::OnEditDigit()
{
    // The list is sorted by its two-place index, so the line's position is the digit.
    const int sel = GetCurSel(IDC_DIGITS);
    if (sel < 0 || sel >= m_nMaxNumber)
        return;
    QString value = m_strDigits[sel];
    if (gf_DlgInputOne(value, QStringLiteral("%1 --> ").arg(sel), QString(), QString()) != IDOK)
        return;
    m_strDigits[sel] = value;
    FillList();
}

void CDlgNumberSystem::OnOK()
{
    for (int i = 0; i < m_nMaxNumber; ++i)
        for (int j = i + 1; j < m_nMaxNumber; ++j)
            if (m_strDigits[i] == m_strDigits[j]) {
                MessageBox(QStringLiteral("%1 same as %2!").arg(i).arg(j));
                return;
            }
    EndDialog(IDOK);
}
