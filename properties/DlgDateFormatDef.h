#pragma once

// The editor of one named date format: name, format letters with their legend, five options,
// the fixed texts of the digits 0 to 9 and the AM/PM texts, and a sample of the format at the
// present moment, refreshed every second. It writes no file: "save to new file" only chooses
// the path (in the work directory's Date folder unless the operator goes elsewhere) and ends
// with SAVE_TO_NEW_FILE; OK ends with IDOK. Either needs a name that is not blank. Texts are
// trimmed and cut to 100 characters; the process's current directory is never changed.

#include "platform/fennix/text/DateCode.h"
#include "platform/ui/Dialog.h"

class CDlgDateFormatDef : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 329, SAVE_TO_NEW_FILE = 3091, TIMER_SAMPLE = 22,
        IDC_LNAME = 1004, IDC_NAME = 3069, IDC_LSAMPLE = 3087, IDC_SAMPLE = 3086, IDC_LFORMAT = 1005,
        IDC_FORMAT = 1054, IDC_INFO = 1349, IDC_YEAR2 = 1130, IDC_YEARNOLEAD = 1134, IDC_HOUR12 = 1133,
        IDC_TIMENOLEAD = 1135, IDC_SERIAL = 3084, IDC_FIXED = 3080, IDC_LNUM0 = 3081, IDC_LNUM9 = 1311,
        IDC_NUM0 = 3070, IDC_LAM = 3088, IDC_AM = 3082, IDC_LPM = 3089, IDC_PM = 3083,
    };
    explicit CDlgDateFormatDef(QWidget* parent = nullptr);

    // The controls into m_dateCode; then the sample of it at the present moment.
    void UpdateDateCode();
    void UpdateSample();

    int m_bYear2Digit = 0, m_bYearNoLeadZero = 0, m_bHour12 = 0, m_bTimeNoLeadZero = 0, m_bSerial = 0;
    QString m_strSample;
    CDateCode m_dateCode{0};
    QString m_strNewFilePath;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnTimer(int id) override;

private:
    void OnSerialCheck();
    void OnSaveToNewFile();
    // False after telling the operator that a name is needed.
    bool CheckName();
};
