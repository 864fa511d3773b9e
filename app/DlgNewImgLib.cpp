#include "app/DlgNewImgLib.h"

#include "app/DlgImgLib.h"
#include "platform/fennix/config/Language.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

namespace {
constexpr int IDC_PROMPT = 1436;
constexpr int IDC_LIBNAME = 1434;
constexpr int IDC_SYS = 1456;
constexpr int IDC_ENGLABEL = 1457;
constexpr int IDC_ENGNAME = 1333;
constexpr int IDC_FILEPROMPT = 1112;
constexpr int IDC_FILENAME = 1435;
} // namespace

CDlgNewImgLib::CDlgNewImgLib(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_PROMPT, QStringLiteral("Please input name of library")), 0, 0);
    grid->addWidget(AddCheck(IDC_SYS, QStringLiteral("Sys")), 0, 1);
    grid->addWidget(AddStatic(IDC_ENGLABEL, QStringLiteral("EngName")), 0, 2);
    grid->addWidget(AddEdit(IDC_LIBNAME), 1, 0, 1, 2);
    grid->addWidget(AddEdit(IDC_ENGNAME), 1, 2);
    grid->addWidget(AddStatic(IDC_FILEPROMPT, QStringLiteral("Please Input FileName(.glb)")), 2, 0, 1, 2);
    grid->addWidget(AddButton(IDOK, QStringLiteral("&Ok")), 2, 2);
    grid->addWidget(AddEdit(IDC_FILENAME), 3, 0, 1, 2);
    grid->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")), 3, 2);
    HandleControl(IDC_LIBNAME, EN_CHANGE, [this] { OnChangeLibName(); });
}

QString CDlgNewImgLib::GetLibFileName() const
{
    return (m_nSysFlag ? QString() : QStringLiteral("User_")) + m_strFileName + QStringLiteral(".glb");
}

bool CDlgNewImgLib::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_PROMPT, gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWLIB"), QStringLiteral("Please input name of library")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&Ok")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    SetWindowText(gf_Str(QStringLiteral("TOLVEXSTR_IMGDLG_NEWLIB"), QStringLiteral("New Library")));
    SetDlgItemText(IDC_FILEPROMPT, gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWLIB_FILENAME"), QStringLiteral("Please Input FileName(.glb)")));
    if (QWidget* w = GetDlgItem<QWidget>(IDC_LIBNAME))
        w->setFocus();
    EnableDlgItem(IDC_SYS, false);
    ShowDlgItem(IDC_SYS, false);
    EnableDlgItem(IDC_ENGNAME, false);
    ShowDlgItem(IDC_ENGNAME, false);
    ShowDlgItem(IDC_ENGLABEL, false);
    SetCheck(IDC_SYS, m_nSysFlag ? 1 : 0);
    return false;
}

void CDlgNewImgLib::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_LIBNAME, m_strLibName);
    DDX_Text(pDX, IDC_ENGNAME, m_strEngName);
    DDX_Text(pDX, IDC_FILENAME, m_strFileName);
}

void CDlgNewImgLib::OnChangeLibName()
{
    if (m_bNameToFile)
        SetDlgItemText(IDC_FILENAME, GetDlgItemText(IDC_LIBNAME));
}

void CDlgNewImgLib::OnOK()
{
    UpdateData(true);
    if (m_strLibName.isEmpty()) {
        MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWLIB"), QStringLiteral("Please input name of library")));
        return;
    }
    // A file name that names another folder would not make a library file here.
    if (m_strFileName.contains(QLatin1Char('/'))
        || m_strFileName.contains(QLatin1Char('\\'))) {
        MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_IDC_STATIC_NEWLIB_FILENAME"), QStringLiteral("Please Input FileName(.glb)")));
        return;
    }
    const QString folder = CDlgImgLib::GetLibFolder();
    if (QFileInfo(folder).isDir()) {
        if (QFileInfo::exists(folder + GetLibFileName())) {
            MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_MSG_HAVEFILE"), QStringLiteral("The library specified has been existed,please input again")));
            return;
        }
    } else if (!QDir().mkpath(folder)) {
        MessageBox(gf_Str(QStringLiteral("TOLVEXSTR_MSG_CREATEDIRFAIL"), QStringLiteral("Create directory failed!")));
        return;
    }
    m_nSysFlag = GetCheck(IDC_SYS) == 1 ? 1 : 0;
    EndDialog(IDOK);
}
