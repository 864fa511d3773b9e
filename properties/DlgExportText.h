#pragma once

// Whether the text of an entity goes to a text file when it is marked, with the time, whether
// it is checked for having been marked already, and the file. It only holds values: the caller
// writes the members, runs DoModal and reads them after IDOK. With the export switch off the
// other controls are disabled but keep their values, which OK returns.

#include "platform/ui/Dialog.h"

class CDlgExportText : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 10002, IDC_EXPORTTEXT = 3100, IDC_EXPORTTIME = 3102, IDC_CHECKMARKED = 3307,
        IDC_FILENAME = 1056, IDC_LFILENAME = 1219, IDC_BROWSE = 3101,
    };

    explicit CDlgExportText(QWidget* parent = nullptr);

    int m_bExportText = 0;
    int m_bExportTime = 0;
    int m_bCheckMarked = 0;
    QString m_strFileName;

    void OnExportSwitch();
    // The file chooser; a name typed without extension gets ".txt". Cancel changes nothing.
    void OnBrowse();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
