#pragma once

// Editor of a database element: the ODBC driver (the installed ones, read once when the editor
// is made; a stored driver that is not installed stays, marked so), the database file, user,
// password (masked; kept in the user's credentials file, never in the document), the command,
// line number (1-based, 0 to 1000000), increment, auto reset and read all.

#include "properties/DlgElemBase.h"

#include <functional>

class CDlgElemSql : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15026, IDC_LDRIVER = 3263, IDC_DRIVER = 3267, IDC_LDBQ = 3264, IDC_DBQ = 1056, IDC_BROWSE = 1115,
        IDC_LUSER = 3265, IDC_USER = 1057, IDC_LPASSWORD = 3266, IDC_PASSWORD = 1058, IDC_LCMD = 3144, IDC_CMD = 1059,
        IDC_LLINE = 1368, IDC_LINE = 1079, IDC_LINC = 1311, IDC_INC = 1073, IDC_AUTORESET = 3021, IDC_READALL = 1131,
        IDC_LALLOWED = 3139, IDC_ALLOWED = 1088, IDC_UNICODE = 1130,
    };
    explicit CDlgElemSql(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    void OnBrowse();
    // Where the driver names come from (the ODBC installer; tests give their own). Null restores it.
    static void SetDriverLister(std::function<QStringList()> lister);

    CTextElementSql m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QStringList m_driverNames;     // the list's entries' driver names, in list order
    int m_nLine = 1, m_nInc = 1, m_bAutoReset = 0, m_bReadAll = 0, m_bUnicode = 0;
    QString m_strDbq, m_strUser, m_strPassword, m_strCmd, m_strAllowed;
};
