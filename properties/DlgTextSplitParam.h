#pragma once

// One split element of a text: which characters (first one counted from 1, and how many, each
// 1 to 10000) go to the text of which name, and whether they are added to that text's own
// characters. The caller writes the members, runs DoModal and reads them after IDOK.

#include "platform/ui/Dialog.h"

class CDlgTextSplitParam : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 353, IDC_LFIRST = 3168, IDC_FIRST = 1053, IDC_LCOUNT = 3169, IDC_COUNT = 1054,
        IDC_LNAME = 3170, IDC_NAME = 1074, IDC_ADDCHAR = 3324,
    };
    static constexpr int MAX_CHARS = 10000;

    explicit CDlgTextSplitParam(QWidget* parent = nullptr);

    int m_nFirst = 1;
    int m_nCount = 1;
    QString m_strName;
    int m_bAddChar = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
