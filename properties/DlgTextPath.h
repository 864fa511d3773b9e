#pragma once

// How a text lies along its path curve: the letters turning with the path or upright, the line
// of the text on the path (base, top, bottom, centre, or free at an offset), where along the
// path it starts, turned over or not; for a circle text also the diameter, the base angle and
// an optional angle range. The dialog only holds values: its opener gives them before DoModal
// and takes them after OK; Apply hands them to the opener while the dialog stays open.
//
// Angles are edited in degrees and held in radians. The range limit is read as 1 to 360
// degrees whatever the edit holds (also for a path text, where its controls are hidden). The
// diameter is read as typed; the opener applies its lower bound. A length that is not a number
// is refused and the dialog stays as it is.

#include "platform/ui/Dialog.h"

class CDlgPathFont;

// What the dialog's Apply asks of the page that opened it.
class CPathFontOpener
{
public:
    virtual ~CPathFontOpener() = default;
    // Takes every value but the circle flag and applies the text at once.
    virtual void ApplyPathFont(const CDlgPathFont& dlg) = 0;
};

class CDlgPathFont : public CDialog
{
    Q_OBJECT
public:
    enum {
        IDD = 2030, IDC_FLIP = 1184, IDC_LTRANS = 1374, IDC_TRANS = 1175, IDC_LBASE = 1376, IDC_BASE = 1177,
        IDC_LBASELEN = 1169, IDC_BASELEN = 1178, IDC_LOFFSET = 1152, IDC_OFFSET = 1181, IDC_LANGLE = 3001,
        IDC_ANGLE = 1420, IDC_LIMIT = 3002, IDC_RANGE = 1431, IDC_LRANGE = 3003, IDC_LDIAMETER = 3063,
        IDC_DIAMETER = 1418, IDC_APPLY = 1105,
    };
    static constexpr double MIN_RANGE_DEG = 1.0;
    static constexpr double MAX_RANGE_DEG = 360.0;

    explicit CDlgPathFont(CPathFontOpener* opener, QWidget* parent = nullptr);

    double m_dBaseAngle = 0.0;    // radians
    double m_dAngleLimit = 0.0;   // radians
    int m_bAngleLimit = 0;
    int m_bCircle = 0;            // the opener's; never changed here
    int m_nTransMode = 0;         // PATHTRANS_*
    int m_nBaseMode = 0;          // PATHBASE_*
    int m_bFlip = 0;
    double m_dBaseLen = 0.0;
    double m_dOffsetLen = 0.0;
    double m_dDiameter = 10.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    // The common reading of OK and Apply; false when a length was refused.
    bool ReadValues();
    void OnApply();
    void EnableSwitched();

    CPathFontOpener* m_pOpener;
};
