#pragma once

// Editor of a file element: a text file (a line per part, or all lines) or an Excel file (a
// field's cell per record), the line number (1-based, 0 to 1000000), increment and auto reset.
// The Excel field list is read again only when the path or the kind changed.

#include "properties/DlgElemBase.h"

class CDlgElemFile : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15018, IDC_TXT = 3042, IDC_EXCEL = 3044, IDC_LFILE = 1219, IDC_FILE = 1056, IDC_BROWSE = 1115,
        IDC_LLINE = 1368, IDC_LINE = 1079, IDC_LINC = 1311, IDC_INC = 1073, IDC_LFIELD = 3040, IDC_FIELD = 3046,
        IDC_AUTORESET = 3021, IDC_READALL = 1131, IDC_UNICODE = 1130, IDC_LALLOWED = 3139, IDC_ALLOWED = 1088,
    };
    explicit CDlgElemFile(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    void OnBrowse();
    void RefreshFields();
    void UpdateReadAllState();

    CTextElementFile m_elem;
    int m_nFileKind = TEXTFILE_TXT;
    QString m_strPath, m_strFieldName, m_strAllowed;
    int m_nLine = 1, m_nInc = 1, m_bAutoReset = 0, m_bReadAll = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnKind(int kind);
    void OnSelectField();
    QString m_strFieldsOf;          // path whose Excel fields the list shows
    bool m_bRefreshing = false;
};
