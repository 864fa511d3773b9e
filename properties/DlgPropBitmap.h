#pragma once

// The bitmap page (template 177) of the entity property panel: the picture file, whether it is
// dynamic, the fixing options (fixed DPI with X and Y resolution, fixed width and height and the
// datum of a dynamic file), the image switches (invert, grey, dither) and the scan switches
// (bidirectional, drill mode with its dot time, pixel power). Three buttons open the image
// adjust, scan parameter and power map dialogs on values the page holds without showing them;
// each of them, like the file button, needs the single picked bitmap, and its OK applies at once.
//
// Apply (ApplyToEntity) writes every page value into a tree copy and:
// - with "Dynamic file" clear and the same path (exact, case-sensitive), reprocesses the picture;
//   otherwise reads the file again at the bitmap's position point. A file that cannot be read is
//   reported ("Read file %1 failed!") and nothing changes;
// - a field the page refuses (no number, a drill time outside 0 .. 100000) applies nothing;
//   resolutions outside 10 .. 2000 are reported and applied at the nearest limit;
// - after a successful apply the applied values become the configuration's bitmap defaults and
//   the configuration file is saved.
// The grey-to-power file "defaultparambmp.ini" is written after OK in the power map dialog, and
// only once the apply that OK triggers has succeeded.
//
// Visibility: "Fixed DPI" always shows; with it set the two resolutions show. With "Dynamic file"
// set the fixed-size checks and the datum group show, each size edit while its check is set;
// without it they are hidden, but their values are still applied.

#include "properties/PropPage.h"

class CEntBitmap;
class CDIB;

class CDlgPropBitmap : public CPropPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 177;
    enum Ctrl {
        IDC_CAP_FILE = 1219,
        IDC_FILE = 1070,
        IDC_BROWSE = 1115,
        IDC_DYNAMIC = 1113,
        IDC_FIXEDDPI = 1150,
        IDC_DPIX = 1103,
        IDC_CAP_DPIX = 3358,
        IDC_DPIY = 1104,
        IDC_CAP_DPIY = 3357,
        IDC_FIXWIDTH = 1114,
        IDC_WIDTH = 1119,
        IDC_WIDTH_UNIT = 1251,
        IDC_FIXHEIGHT = 1116,
        IDC_HEIGHT = 1120,
        IDC_HEIGHT_UNIT = 1252,
        IDC_FIXPOS = 1125,
        IDC_DATUM_CENTRE = 1128,
        IDC_DATUM_FIRST = 1130,   // 1130 .. 1137: datum 0 .. 7
        IDC_INVERT = 1164,
        IDC_GRAY = 1166,
        IDC_DITHER = 1165,
        IDC_ADJUST = 3010,
        IDC_SCANMODE = 1155,
        IDC_BIDIR = 1151,
        IDC_DRILL = 1154,
        IDC_DRILLTIME = 1087,
        IDC_DRILL_MS = 1088,
        IDC_PIXELPOWER = 1246,
        IDC_POWERMAP = 3382,
        IDC_SCANPARAM = 3014,
    };

    CDlgPropBitmap();

    CEntity* ApplyToEntity(CEntity* ent) override;
    void SetTexts() override;

    // Page values shown on the page.
    QString m_strFile;
    int m_bDynamic = 0;
    int m_bFixedDpi = 0;
    int m_nDpiX = 300;
    int m_nDpiY = 300;
    int m_bFixWidth = 0;
    double m_dWidth = 0.0;
    int m_bFixHeight = 0;
    double m_dHeight = 0.0;
    int m_nDatum = 0;
    int m_bInvert = 0;
    int m_bGrey = 0;
    int m_bDither = 0;
    int m_bBidir = 0;
    int m_bDrill = 0;
    double m_dDrillTime = 0.1;
    int m_bPixelPower = 0;
    // Held for the sub-dialogs.
    int m_bLighten = 0;
    double m_dBright = 0.0;
    double m_dContrast = 0.0;
    int m_bMirrorX = 0;
    int m_bMirrorY = 0;
    int m_bYScan = 0;
    int m_bLineInc = 0;
    int m_nLineInc = 1;
    int m_bSkipLowGrey = 0;
    int m_nLowGrey = 1;
    int m_bLineFeedMalp = 0;
    int m_bOptimize = 0;
    double m_dBiDirOffset = 0.0;
    double m_dAllOffset = 0.0;
    double m_dAccDist = 0.0;
    double m_dDecDist = 0.0;
    int m_nCurvePoints = 2;
    int m_curvePoints[20][2] = {{0, 0}, {255, 255}};
    unsigned char m_greyTable[256];

    // Handlers of the buttons (public for the panel's tests).
    void OnBrowse();
    void OnAdjust();
    void OnScanParam();
    void OnPowerMap();
    void OnDatumButton(int datum);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;
    bool HasUnitTexts() const override { return true; }

private:
    void UpdateDatumButtons();
    void UpdateVisibility();
    void OnValueChanged();
    void OnCheckChanged();
    // The single picked bitmap, or null.
    CEntBitmap* PickedBitmap() const;
    // Page values into a bitmap.
    void WriteTo(CEntBitmap& bmp) const;
    int ScanFlags() const;

    bool m_bLoading = false;
};
