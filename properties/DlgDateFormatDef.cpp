#include "properties/DlgDateFormatDef.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/ui/UiScript.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {

constexpr int MAX_TEXT = 100;

QString Cleaned(const QString& s)
{
    return s.trimmed().left(MAX_TEXT);
}

} // namespace

CDlgDateFormatDef::CDlgDateFormatDef(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddStatic(IDC_LNAME, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_NAME), row++, 1, 1, 3);
    grid->addWidget(AddStatic(IDC_LSAMPLE, QString()), row, 0);
    grid->addWidget(AddMultiEdit(IDC_SAMPLE), row++, 1, 1, 3);
    GetDlgItem<QWidget>(IDC_SAMPLE)->setProperty("readOnly", true);
    grid->addWidget(AddStatic(IDC_LFORMAT, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_FORMAT), row++, 1, 1, 3);
    QLabel* info = AddStatic(IDC_INFO, QString());
    info->setWordWrap(true);
    info->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(info, row++, 0, 1, 4);
    const int checks[] = {IDC_YEAR2, IDC_YEARNOLEAD, IDC_HOUR12, IDC_TIMENOLEAD, IDC_SERIAL};
    for (int id : checks)
        grid->addWidget(AddCheck(id, QString()), row++, 0, 1, 4);
    QGroupBox* fixed = AddGroup(IDC_FIXED, QString());
    auto* fg = new QGridLayout(fixed);
    for (int d = 0; d < 10; ++d) {
        const int labelId = d == 0 ? IDC_LNUM0 : d == 9 ? IDC_LNUM9 : 0;
        QLabel* l = labelId ? AddStatic(labelId, QString::number(d)) : new QLabel(QString::number(d), fixed);
        const int col = d < 5 ? 0 : 2;
        fg->addWidget(l, d % 5, col);
        fg->addWidget(AddEdit(IDC_NUM0 + d), d % 5, col + 1);
    }
    grid->addWidget(fixed, row++, 0, 1, 4);
    grid->addWidget(AddStatic(IDC_LAM, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_AM), row, 1);
    grid->addWidget(AddStatic(IDC_LPM, QString()), row, 2);
    grid->addWidget(AddEdit(IDC_PM), row++, 3);
    QHBoxLayout* buttons = AddOkCancelRow(gf_Str("IDOK", "&OK"), gf_Str("IDCANCEL", "&Cancel"));
    QPushButton* save = AddButton(SAVE_TO_NEW_FILE, gf_Str("SAVETONEWFILE", "save to new file"));
    save->setAutoDefault(false);
    buttons->addWidget(save);
    grid->addLayout(buttons, row, 0, 1, 4);
    HandleClick(IDC_SERIAL, [this] { OnSerialCheck(); });
    HandleClick(SAVE_TO_NEW_FILE, [this] { OnSaveToNewFile(); });
}

void CDlgDateFormatDef::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_YEAR2, m_bYear2Digit);
    DDX_Check(pDX, IDC_YEARNOLEAD, m_bYearNoLeadZero);
    DDX_Check(pDX, IDC_HOUR12, m_bHour12);
    DDX_Check(pDX, IDC_TIMENOLEAD, m_bTimeNoLeadZero);
    DDX_Check(pDX, IDC_SERIAL, m_bSerial);
    DDX_Text(pDX, IDC_SAMPLE, m_strSample);
}

bool CDlgDateFormatDef::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CDateCode& c = m_dateCode;
    SetDlgItemText(IDC_NAME, c.GetDateName());
    SetDlgItemText(IDC_FORMAT, c.m_strFormat);
    for (int d = 0; d < 10; ++d)
        SetDlgItemText(IDC_NUM0 + d, c.m_strNum[d]);
    SetDlgItemText(IDC_AM, c.m_strAM);
    SetDlgItemText(IDC_PM, c.m_strPM);

    setWindowTitle(gf_Str("DATEFORMAT", "Date Format"));
    SetDlgItemText(IDC_LNAME, gf_Str("DATENAME", "Date name"));
    SetDlgItemText(IDC_LSAMPLE, gf_Str("SAMPLE", "Sample"));
    SetDlgItemText(IDC_LFORMAT, gf_Str("DATEFORMAT", "Date Format"));
    SetDlgItemText(IDC_INFO, gf_Str("DATEINFO", QString::fromUtf8("Y=Year M=Month D=Day K=DayOfWeek W=Week N=Noon "
                                                                  "H=Hour F=Minute S=Second \\=NewLine 0\uFF0D9=Fixed text")));
    SetDlgItemText(IDC_YEAR2, gf_Str("YEARUSE2DIGIT", "Year Use 2 digit"));
    SetDlgItemText(IDC_YEARNOLEAD, gf_Str("YEARNOLEADZERO", "Year no lead zero"));
    SetDlgItemText(IDC_HOUR12, gf_Str("HOUR12", "Hour is 12 hour"));
    SetDlgItemText(IDC_TIMENOLEAD, gf_Str("TIMENOLEADZERO", "Time no lead zero"));
    SetDlgItemText(IDC_SERIAL, gf_Str("DIGIT09ISSN", "Digit 0 Is serial no,Digit 9 Is serial no increment"));
    SetDlgItemText(IDC_LAM, gf_Str("AM", "AM"));
    SetDlgItemText(IDC_LPM, gf_Str("PM", "PM"));

    const int f = c.GetDateFlag();
    m_bYear2Digit = (f & DATE_FORMAT_FLAG_YEAR2) ? 1 : 0;
    m_bYearNoLeadZero = (f & DATE_FORMAT_FLAG_YEARNOLEADZERO) ? 1 : 0;
    m_bHour12 = (f & DATE_FORMAT_FLAG_HOUR12) ? 1 : 0;
    m_bTimeNoLeadZero = (f & DATE_FORMAT_FLAG_TIMENOLEADZERO) ? 1 : 0;
    m_bSerial = (f & DATE_FORMAT_FLAG_SERIAL) ? 1 : 0;
    UpdateData(false);
    OnSerialCheck();
    UpdateSample();
    SetTimer(TIMER_SAMPLE, 1000);
    return true;
}

void CDlgDateFormatDef::OnSerialCheck()
{
    UpdateData(true);
    SetDlgItemText(IDC_LNUM0, m_bSerial ? gf_Str("SN", "SN") : QStringLiteral("0"));
    SetDlgItemText(IDC_LNUM9, m_bSerial ? gf_Str("INCSN", "INC") : QStringLiteral("9"));
}

void CDlgDateFormatDef::UpdateDateCode()
{
    UpdateData(true);
    // Only the five options' bits: a flag of our own (the Persian calendar) stays as it was.
    int flag = m_dateCode.GetDateFlag() & DATE_FORMAT_FLAG_PERSIAN;
    flag |= (m_bYear2Digit ? DATE_FORMAT_FLAG_YEAR2 : 0) | (m_bYearNoLeadZero ? DATE_FORMAT_FLAG_YEARNOLEADZERO : 0)
            | (m_bHour12 ? DATE_FORMAT_FLAG_HOUR12 : 0) | (m_bTimeNoLeadZero ? DATE_FORMAT_FLAG_TIMENOLEADZERO : 0)
            | (m_bSerial ? DATE_FORMAT_FLAG_SERIAL : 0);
    m_dateCode.SetDateFlag(flag);
    m_dateCode.SetDateName(Cleaned(GetDlgItemText(IDC_NAME)));
    m_dateCode.SetDateFormat(Cleaned(GetDlgItemText(IDC_FORMAT)));
    for (int d = 0; d < 10; ++d)
        m_dateCode.SetDateNumSeperator(d, Cleaned(GetDlgItemText(IDC_NUM0 + d)));
    m_dateCode.SetDateAM(Cleaned(GetDlgItemText(IDC_AM)));
    m_dateCode.SetDatePM(Cleaned(GetDlgItemText(IDC_PM)));
}

void CDlgDateFormatDef::UpdateSample()
{
    UpdateDateCode();
    // The sample box breaks lines at CR LF.
    m_strSample = m_dateCode.GetDateText(0, 0).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    UpdateData(false);
}

void CDlgDateFormatDef::OnTimer(int id)
{
    if (id == TIMER_SAMPLE)
        UpdateSample();
}

bool CDlgDateFormatDef::CheckName()
{
    if (!m_dateCode.GetDateName().isEmpty())
        return true;
    MessageBox(gf_Str("DATENAMECANNOTNULL", "Date name can not be null!"), QString(), MB_OK);
    return false;
}

void CDlgDateFormatDef::OnOK()
{
    UpdateDateCode();
    if (!CheckName())
        return;
    KillTimer(TIMER_SAMPLE);
    EndDialog(IDOK);
}

void CDlgDateFormatDef::OnSaveToNewFile()
{
    UpdateDateCode();
    if (!CheckName())
        return;
    const QString folder = QDir(gf_GetWorkPath()).filePath(QStringLiteral("Date"));
    QDir().mkpath(folder);
    QFileDialog dlg(this);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("date"));
    dlg.setNameFilter(QStringLiteral("Date files(*.date)"));
    // The dialog starts in the folder; the process's directory stays where it is.
    dlg.setDirectory(folder);
    // The name proposes the file name only when it is one: no separators, no way out.
    const QString name = m_dateCode.GetDateName();
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."))
        && name != QStringLiteral("."))
        dlg.selectFile(QDir(folder).filePath(name + QStringLiteral(".date")));
    if (CUiScript::Exec(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    m_strNewFilePath = dlg.selectedFiles().first();
    KillTimer(TIMER_SAMPLE);
    EndDialog(SAVE_TO_NEW_FILE);
}
