#include "properties/DlgSerialNumber.h"

#include "core/AppIcons.h"
#include "platform/fennix/config/Language.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/UpDownEdit.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

CDlgSerialNumber::CDlgSerialNumber(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_LPREFIX, gf_Str("PREFIX", "Prefix")), 0, 0);
    grid->addWidget(AddEdit(IDC_PREFIX), 0, 1, 1, 2);
    grid->addWidget(AddStatic(IDC_LSUFFIX, gf_Str("SUFFIX", "Suffix")), 1, 0);
    grid->addWidget(AddEdit(IDC_SUFFIX), 1, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_RESETLIMIT, gf_Str("RESETNO", "Reset sn limit")), 2, 0);
    grid->addWidget(AddEdit(IDC_LIMIT), 2, 1, 1, 2);
    grid->addWidget(AddCheck(IDC_NOLEADZERO, gf_Str("SUPRES_ZERO", "Forbid pre 0")), 3, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_ARRAY, gf_Str("SERAIL_ARRAY", "Array Serial number")), 4, 0, 1, 3);
    QGroupBox* arrayBox = AddGroup(IDC_ARRAYGROUP, QString());
    auto* ag = new QGridLayout(arrayBox);
    ag->addWidget(AddStatic(IDC_LX, QStringLiteral("X")), 0, 1);
    ag->addWidget(AddStatic(IDC_LY, QStringLiteral("Y")), 0, 2);
    ag->addWidget(AddStatic(IDC_LCOUNT, gf_Str("COUNT", "Count")), 1, 0);
    ag->addWidget(AddStatic(IDC_LINC, gf_Str("INC", "Inc")), 2, 0);
    const struct { int id, row, col; } spins[] = {
        {IDC_COUNTX, 1, 1}, {IDC_COUNTY, 1, 2}, {IDC_INCX, 2, 1}, {IDC_INCY, 2, 2}};
    for (const auto& sp : spins) {
        auto* edit = new CUpDownEdit(this);
        Bind(sp.id, edit);
        // The arrows set the whole-number value, as a spin beside an edit does.
        connect(edit, &CUpDownEdit::Stepped, this, [this, id = sp.id](int d) {
            SetDlgItemText(id, QString::number(int(GetDlgItemDouble(id)) + d));
        });
        ag->addWidget(edit, sp.row, sp.col);
    }
    ag->addWidget(AddButton(IDC_ORDER, QString()), 3, 1);
    ag->addWidget(AddButton(IDC_DIRECTION, QString()), 3, 2);
    grid->addWidget(arrayBox, 5, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_FILTER, gf_Str("SNDLG_FILTER", "Filter belows:")), 8, 0, 1, 3);
    grid->addWidget(AddMultiEdit(IDC_FILTERTEXT), 9, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {AddButton(IDC_OKBUTTON, gf_Str("IDOK", "&OK")), AddButton(IDC_CANCELBUTTON, gf_Str("IDCANCEL", "&Cancel"))}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 10, 0, 1, 3);
    // Enter (outside the filter box) is OK too, so the filter text is always split.
    HandleClick(IDC_OKBUTTON, [this] { OnOK(); });
    HandleClick(IDC_CANCELBUTTON, [this] { OnCancel(); });
    HandleClick(IDC_RESETLIMIT, [this] { ShowSwitched(); });
    HandleClick(IDC_FILTER, [this] { ShowSwitched(); });
    HandleClick(IDC_ORDER, [this] {
        m_nOrder = !m_nOrder;
        ShowToggles();
    });
    HandleClick(IDC_DIRECTION, [this] {
        m_nDirection = !m_nDirection;
        ShowToggles();
    });
}

void CDlgSerialNumber::SplitFilter(const QString& text, QString (&out)[20])
{
    for (QString& s : out)
        s.clear();
    int n = 0;
    for (const QString& line : QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        if (n >= 20)
            break;
        if (!line.isEmpty())
            out[n++] = line;
    }
}

bool CDlgSerialNumber::OnInitDialog()
{
    m_strFilterText.clear();
    for (const QString& s : m_strFilter)
        if (!s.isEmpty())
            m_strFilterText += s + QStringLiteral("\r\n");
    SetWindowText(gf_Str("SERIAL", "Serial number"));
    SetDlgItemText(IDC_LINC, gf_Str("INC", "Inc") + QLatin1Char('[') + gf_GetUnitStr() + QLatin1Char(']'));
    CDialog::OnInitDialog();
    ShowSwitched();
    ShowToggles();
    return true;
}

void CDlgSerialNumber::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PREFIX, m_strPrefix);
    DDX_Text(pDX, IDC_SUFFIX, m_strSuffix);
    DDX_Check(pDX, IDC_RESETLIMIT, m_bResetLimit);
    DDX_Text(pDX, IDC_LIMIT, m_strLimit);
    DDX_Check(pDX, IDC_NOLEADZERO, m_bNoLeadZero);
    DDX_Check(pDX, IDC_ARRAY, m_bArray);
    DDX_Text(pDX, IDC_COUNTX, m_nCountX);
    DDV_MinMaxInt(pDX, m_nCountX, 1, 1000);
    DDX_Text(pDX, IDC_COUNTY, m_nCountY);
    DDV_MinMaxInt(pDX, m_nCountY, 1, 1000);
    DDX_Text(pDX, IDC_INCX, m_dIncX);
    DDX_Text(pDX, IDC_INCY, m_dIncY);
    DDX_Check(pDX, IDC_FILTER, m_bFilter);
    DDX_Text(pDX, IDC_FILTERTEXT, m_strFilterText);
}

void CDlgSerialNumber::OnOK()
{
    if (!UpdateData(true))
        return;
    SplitFilter(m_strFilterText, m_strFilter);
    EndDialog(IDOK);
}

void CDlgSerialNumber::ShowSwitched()
{
    ShowDlgItem(IDC_LIMIT, GetCheck(IDC_RESETLIMIT) == BST_CHECKED);
    ShowDlgItem(IDC_FILTERTEXT, GetCheck(IDC_FILTER) == BST_CHECKED);
}

void CDlgSerialNumber::ShowToggles()
{
    gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_ORDER), m_nOrder ? ICON_ALONG_Y : ICON_ALONG_X);
    gf_SetButtonIcon(GetDlgItem<QAbstractButton>(IDC_DIRECTION), m_nDirection ? ICON_ALTERNATING : ICON_SAME_WAY);
}
