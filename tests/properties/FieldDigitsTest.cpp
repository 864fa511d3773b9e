// A number a dialog or page shows and the operator leaves alone is kept to every digit on OK,
// in millimetres and inches, whatever number of decimals the field shows.

#include "camera/DlgVideoParam.h"
#include "commands/DlgArray.h"
#include "commands/DlgToDashed.h"
#include "core/DlgIncFill.h"
#include "core/SpiralParamPage.h"
#include "properties/DlgCharParam.h"
#include "properties/DlgTextOther.h"
#include "properties/DlgTextPath.h"
#include "tests/support/CfgTest.h"

#include <functional>
#include <string>

namespace {

constexpr double MM = 1.0 / 25.4;   // one millimetre in inches

using FieldDigitsTest = CfgTest;

// Runs a modal dialog whose member was set, OK pressed with nothing typed.
template <class D>
void OkUntouched(D& dlg)
{
    ExpectModal<D>([](D& d) { d.PressButton(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A dialog field: its member set to v, the dialog run and OK pressed untouched; the member after.
template <class D>
std::function<double(double)> Member(double D::*member)
{
    return [member](double v) {
        D dlg;
        dlg.*member = v;
        OkUntouched(dlg);
        return dlg.*member;
    };
}

// An array dialog setting, through its page.
std::function<double(double)> ArrayValue(double ArraySettings::*member, int type)
{
    return [member, type](double v) {
        ArraySettings s;
        s.nArrayType = type;
        s.*member = v;
        CDlgArray dlg(s);
        OkUntouched(dlg);
        return dlg.GetSettings().*member;
    };
}

} // namespace

TEST_F(FieldDigitsTest, AValueLeftAsShownIsKeptToEveryDigitInEitherUnit)
{
    using Param = CSpiralHatchParam;
    const auto spiral = [](double Param::*member) {
        return std::function<double(double)>([member](double v) {
            QWidget parent;
            CSpiralParamPage page;
            page.Create(&parent, true);
            Param p;
            p.m_dMinPitch = 0.001;
            p.m_dMaxPitch = 5.0;
            p.*member = v;
            page.SetParams(p);
            Param back;
            page.GetParams(back);
            return back.*member;
        });
    };
    const auto pathFont = [](double CDlgPathFont::*member) {
        return std::function<double(double)>([member](double v) {
            CDlgPathFont dlg(nullptr);
            dlg.*member = v;
            OkUntouched(dlg);
            return dlg.*member;
        });
    };
    struct Case
    {
        const char* name;
        std::function<double(double)> run;
        std::vector<double> values;   // in the unit of the case
        int unit;
        // Shown in other units (radians as degrees): kept but for the last bits of the turn.
        bool converted = false;
    };
    const Case cases[] = {
        {"spiral page, minimum radius, mm", spiral(&Param::m_dMinRadius), {0.1234, 2.00049}, 0},
        {"spiral page, pitch step, mm", spiral(&Param::m_dPitchInc), {0.0025}, 0},
        {"spiral page, pitch step, inch", spiral(&Param::m_dPitchInc), {0.01 * MM, 0.0025 * MM}, 1},
        {"spiral page, minimum pitch, inch", spiral(&Param::m_dMinPitch), {0.1234 * MM}, 1},
        {"to dashed, dash, inch", Member<CDlgToDashed>(&CDlgToDashed::m_dDashLen), {0.1 * MM, 0.25 * MM}, 1},
        {"to dashed, gap, mm", Member<CDlgToDashed>(&CDlgToDashed::m_dGapLen), {0.123, 1.005}, 0},
        {"incremental fill, line, inch", Member<CDlgIncFill>(&CDlgIncFill::m_dIncLineDist), {4.84e-05, 0.00018}, 1},
        {"incremental fill, line, mm", Member<CDlgIncFill>(&CDlgIncFill::m_dIncLineDist), {0.00123, -0.00005}, 0},
        {"incremental fill, loop, inch", Member<CDlgIncFill>(&CDlgIncFill::m_dIncLoopDist), {0.00018}, 1},
        {"video window, width", Member<CDlgVideoParam>(&CDlgVideoParam::m_dWndWidth), {1.23456}, 0},
        {"video window, height", Member<CDlgVideoParam>(&CDlgVideoParam::m_dWndHeight), {0.00049}, 1},
        {"text other, height", Member<CDlgTextOther>(&CDlgTextOther::m_dCharHeight), {2.00049 * MM}, 1},
        {"text other, distance", Member<CDlgTextOther>(&CDlgTextOther::m_dDistance), {0.0004}, 0},
        {"character, width", Member<CDlgCharParam>(&CDlgCharParam::m_dCharWidth), {99.995}, 0},
        {"character, circle diameter", Member<CDlgCharParam>(&CDlgCharParam::m_dCircleDiameter), {12.3456 * MM}, 1},
        {"character, base angle", Member<CDlgCharParam>(&CDlgCharParam::m_dBaseAngle), {0.1234567}, 0, true},
        {"path font, diameter", pathFont(&CDlgPathFont::m_dDiameter), {10.00049 * MM}, 1},
        {"path font, base angle", pathFont(&CDlgPathFont::m_dBaseAngle), {0.1234567}, 0, true},
        {"circle array, radius", ArrayValue(&ArraySettings::dRadius, ArraySettings::TYPE_CIRCLE), {12.3456 * MM}, 1},
        {"circle array, angle step", ArrayValue(&ArraySettings::dAngleStep, ArraySettings::TYPE_CIRCLE), {33.3333333}, 0},
        {"circle array, start angle", ArrayValue(&ArraySettings::dStartAngle, ArraySettings::TYPE_CIRCLE), {12.0005}, 0},
    };
    for (const Case& c : cases) {
        cfg.m_nUnitType = c.unit;
        for (double v : c.values) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(v));
            if (c.converted)
                EXPECT_DOUBLE_EQ(c.run(v), v);
            else
                EXPECT_EQ(c.run(v), v);
        }
    }
}

// The grid distances are single-precision: one left alone keeps every digit of its float.
TEST_F(FieldDigitsTest, AGridDistanceLeftAsShownKeepsItsFloat)
{
    ArraySettings s;
    s.fDistX = 1.23456f;
    s.fDistY = float(0.1 * MM);
    CDlgArray dlg(s);
    OkUntouched(dlg);
    EXPECT_EQ(dlg.GetSettings().fDistX, 1.23456f);
    EXPECT_EQ(dlg.GetSettings().fDistY, float(0.1 * MM));
}

// What the operator types is read as typed: the leading number, the rest ignored.
TEST_F(FieldDigitsTest, ATypedValueIsReadAsTyped)
{
    cfg.m_nUnitType = 1;
    CDlgIncFill dlg;
    dlg.m_dIncLineDist = 4.84e-05;
    ExpectModal<CDlgIncFill>([](CDlgIncFill& d) {
        d.SetDlgItemText(CDlgIncFill::IDC_LINEINC, "0.0001 inch");
        d.SetDlgItemText(CDlgIncFill::IDC_LOOPINC, "abc");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_dIncLineDist, 0.0001);
    EXPECT_EQ(dlg.m_dIncLoopDist, 0.0);

    // The to-dashed minimum is 0.01 mm in either unit.
    CDlgToDashed dashed;
    ExpectModal<CDlgToDashed>([](CDlgToDashed& d) {
        d.SetDlgItemText(CDlgToDashed::IDC_DASH, "0.0001");
        d.PressButton(IDOK);
    });
    ASSERT_EQ(dashed.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dashed.m_dDashLen, 0.01 * MM);
}
