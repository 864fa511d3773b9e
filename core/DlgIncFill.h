#pragma once

// The incremental fill dialog (template 415): the three incremental fill values of the hatch
// block on show. Its caller sets them before DoModal and reads them after IDOK; Cancel leaves
// them as they were. A negative loop-distance increment becomes 0; the line-distance increment
// may be negative. Its texts are the dialog's own; the language file gives them in its language
// under the keys INCFILL, INCFILL_ENABLE, INCFILL_LINEINC and INCFILL_LOOPINC.

#include "platform/ui/Dialog.h"

class CDlgIncFill : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 415;
    enum Ctrl { IDC_ENABLE = 3389, IDC_LINEINC = 1053, IDC_LOOPINC = 1054, IDC_UNIT1 = 1251, IDC_UNIT2 = 1252,
                IDC_CAP_ENABLE = 0 };

    explicit CDlgIncFill(QWidget* parent = nullptr);

    int m_bIncFill = 0;
    double m_dIncLineDist = 0.0;
    double m_dIncLoopDist = 0.0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
