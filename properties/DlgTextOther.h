#pragma once

// A text laid out as fixed-size characters: mono-fixed cells of a height and a width ratio,
// the centre of the first character, the distance from the first to the last character, and
// the automatic break of cross points with a cross length. It only holds values: an opener
// writes every member before DoModal and reads them after IDOK. The numbers are shown with
// 3 decimals and read back from their texts without limits (a text that is no number reads 0).

#include "platform/ui/Dialog.h"

class CDlgTextOther : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 391, IDC_MONOFIXED = 3306, IDC_HEIGHT = 1053, IDC_WIDTHRATIO = 1054, IDC_FIRSTX = 1055,
        IDC_FIRSTY = 1056, IDC_DISTANCE = 1057, IDC_BREAKCROSS = 3307, IDC_CROSSLEN = 1058,
    };

    explicit CDlgTextOther(QWidget* parent = nullptr);

    int m_bMonoFixed = 0;
    double m_dCharHeight = 0.0;
    double m_dWidthRatio = 0.0;
    double m_dFirstX = 0.0;
    double m_dFirstY = 0.0;
    double m_dDistance = 0.0;
    int m_bBreakCross = 0;
    double m_dCrossLen = 0.0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    struct Field { int id; double CDlgTextOther::*value; const char* label; };
    static const Field FIELDS[6];
};
