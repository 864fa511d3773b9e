#pragma once

// Editor of a serial-number element: start, current and limit numbers, increment, marks per
// number (1 to 10000), the current count, the number system (its user digits set at once by
// Set), up to five filtered values and three daily reset times. The start and current numbers
// are checked in the mode chosen; "custom.ini" [TEXTPARAM] ENABLERESTSN non-zero resets the
// count on every save.

#include "properties/DlgElemBase.h"

#include <QTime>

class CDlgElemSerialNo : public CDlgElemBase
{
    Q_OBJECT
public:
    enum {
        IDD = 15011, IDC_LSTART = 1308, IDC_START = 1057, IDC_LCUR = 1309, IDC_CUR = 1071, IDC_LLIMIT = 3141,
        IDC_LIMIT = 1089, IDC_LINC = 1311, IDC_INC = 1073, IDC_LMARKPER = 1367, IDC_MARKPER = 1078,
        IDC_LCURNUM = 3237, IDC_CURNUM = 3238, IDC_LMODE = 3142, IDC_MODE = 3111, IDC_SET = 3109,
        IDC_FILTER = 1330, IDC_FILTERTEXT = 1097, IDC_RESETGROUP = 3245,
    };
    static constexpr int IDC_RESETCHECK[3] = {3240, 3242, 3244};
    static constexpr int IDC_RESETTIME[3] = {3239, 3241, 3243};

    explicit CDlgElemSerialNo(QWidget* parent = nullptr);
    CTextElement& GetElement() override { return m_elem; }
    bool SaveToElement() override;
    // Edits the element's digit set with the number-system dialog; changes the element at once.
    void OnSetDigits();

    CTextElementSerialNo m_elem;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowSetButton();

    QString m_strStart, m_strCur, m_strLimit, m_strFilterText;
    int m_nIncrement = 1, m_nMarksPer = 1, m_nCurCount = 0, m_bFilter = 0;
    int m_bReset[3] = {};
    int m_bResetOnSave = 0;
};

// Start and current checked in the number system of sn, as every serial editor checks them:
// false after telling the operator which of the two is refused (start first).
bool gf_CheckSerialNumbers(QWidget* owner, const CTextElementSerialNo& sn, const QString& start, const QString& cur);
