#pragma once

// Data exchange between a window's members and its controls, called from DoDataExchange:
//
//   void CDlgCount::DoDataExchange(CDataExchange* pDX)
//   {
//       DDX_Text(pDX, 1001, m_nCount);
//       DDV_MinMaxInt(pDX, m_nCount, 1, 1000);
//   }
//
// While saving, a value that is not a number or out of its range is refused: its message box is
// shown, the exchange fails and the rest of it is skipped (UpdateData returns false, OnOK keeps the
// dialog open). A DDV call checks the value of the DDX call just before it.

#include <QString>

class CCtrlHost;

class CDataExchange
{
public:
    CDataExchange(CCtrlHost* host, bool saveAndValidate);

    const bool m_bSaveAndValidate; // true: controls -> members
    CCtrlHost* const m_pDlgWnd;
    int m_idLastControl = 0;

    bool Failed() const { return m_bFailed; }
    // Skip this call: the exchange already failed, or the control is missing (reported).
    bool Skip(int id);
    // Refuses the value of control id with text.
    void Fail(int id, const QString& text);

private:
    bool m_bFailed = false;
    int m_idFailed = 0;
    friend class CCtrlHost;
};

void DDX_Text(CDataExchange* pDX, int id, QString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// A length: shown with at most `decimals` decimals in either unit, read back exactly while the
// operator leaves it alone (SetDlgItemLength). Length fields show four unless theirs differ.
constexpr int DDX_LENGTH_DECIMALS = 4;
void DDX_Length(CDataExchange* pDX, int id, double& value, int decimals = DDX_LENGTH_DECIMALS);
void DDX_Check(CDataExchange* pDX, int id, int& value);    // BST_ state
void DDX_Radio(CDataExchange* pDX, int firstId, int& value); // index in the group, -1 none
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);  // combo or list box selection, -1 none

void DDV_MinMaxInt(CDataExchange* pDX, int value, int min, int max);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double min, double max);
