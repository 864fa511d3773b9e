#pragma once

// The character format of a text: slant, spaces, widths, alignment, bold and italic,
// orientation and the circle layout. It only holds values: the opener writes the members
// before DoModal and reads them after IDOK. Apply hands the values read so far to the opener's
// callback while the dialog stays open; a refused number hands nothing.
//
// Units: the character angle in degrees; base angle and angle range in radians (shown in
// degrees); spaces and the circle diameter in the current length unit; widths in percent.
// Read back, the angle range lies in 1 to 360 degrees and the diameter is at least 0.01;
// the other numbers are taken as typed.

#include "platform/ui/Dialog.h"
#include "properties/TextPageModel.h"

#include <functional>

class CDlgCharParam : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 159,
        IDC_ANGLE = 1076, IDC_LINESPACE = 1096, IDC_CHARSPACE = 1345, IDC_CHARWIDTH = 1423,
        IDC_EMPTYWIDTH = 1097, IDC_ALIGNLEFT = 1172, IDC_ALIGNCENTER = 1187, IDC_ALIGNRIGHT = 1189,
        IDC_CIRCLEDIR = 3175, IDC_ROTATECHAR = 1184, IDC_SAMEWIDTH = 3189, IDC_BOLD = 3272,
        IDC_ITALIC = 3271, IDC_FIXEDWIDTH = 3195, IDC_FIXEDWIDTHVALUE = 1424, IDC_CIRCLETEXT = 3129,
        IDC_DIAMETER = 1418, IDC_BASEANGLE = 1420, IDC_ANGLELIMIT = 3002, IDC_ANGLERANGE = 1431,
        IDC_HORIZONTAL = 1128, IDC_VERTICAL = 1261, IDC_APPLY = 1105,
        IDC_LANGLE = 1341, IDC_LDEGREE = 1258, IDC_LCHARSPACE = 1343, IDC_LLINESPACE = 1344,
        IDC_LUNIT1 = 1251, IDC_LUNIT2 = 1252, IDC_LCHARWIDTH = 3004, IDC_LCHARHEIGHT = 3006,
        IDC_LEMPTYWIDTH = 1346, IDC_ORIENTGROUP = 3282, IDC_LDIAMETER = 3063, IDC_LBASEANGLE = 3001,
        IDC_LRANGEHINT = 3003, IDC_CIRCLEGROUP = 3196,
    };
    static constexpr double RAD_TO_DEG = 57.2957795130823;
    static constexpr double DEG_TO_RAD = 0.0174532925199433;
    static constexpr double MIN_DIAMETER = 0.01;

    using ApplyFn = std::function<void(const CDlgCharParam&)>;
    // parent: the opener's window; apply: what the Apply button calls (none: Apply only reads).
    explicit CDlgCharParam(QWidget* parent = nullptr, ApplyFn apply = {});

    double m_dCharAngle = 0.0;        // degrees
    double m_dLineSpace = 0.0;
    double m_dCharSpace = 0.0;
    double m_dCharWidth = 100.0;      // percent of the height
    double m_dEmptyCharWidth = 100.0; // percent
    int m_bAlignLeft = 0, m_bAlignCenter = 0, m_bAlignRight = 0;
    int m_nCircleDir = 0;             // 0 letters in reading order, 1 reversed
    int m_bRotateChar = 0;
    int m_bSameWidth = 0;
    int m_bBold = 0, m_bItalic = 0;
    int m_bFixedWidth = 0;
    double m_dFixedWidth = 1.0;
    int m_bEnableEmptyWidth = 0;      // the empty-width edit can be changed
    int m_bShowLineSpace = 1;         // 0 hides the line space
    int m_bCircleText = 0;
    double m_dCircleDiameter = 10.0;
    double m_dBaseAngle = 0.0;        // radians
    int m_bAngleLimit = 0;
    double m_dAngleRange = 3.14159265358979323846; // radians
    int m_bHideCircleGroup = 0;
    int m_nOrientation = 0;           // 0 horizontal, 1 vertical

    // The text pages' character values in and out (angles of the page in radians, widths as
    // ratios there; the path flag hides the circle group).
    void SetFromPage(const CTextPageModel::CharParam& p);
    CTextPageModel::CharParam GetForPage() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    // Controls into the members (OK and Apply); false when a number was refused.
    bool ReadValues();
    void OnApply();
    void SetAlign(int which);
    void EnableCircleControls();
    void ShowDirection();

    ApplyFn m_apply;
};
