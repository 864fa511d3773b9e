#pragma once

// The image adjust dialog of a bitmap (template 217): mirror X and Y, invert, grey, dither and
// lighten with brightness and contrast (each -1 .. 1), with a preview of the bitmap's source
// processed by the same routine as the bitmap itself (CEntBitmap::ProcessImage). The caller sets
// the eight values and m_pImage, runs it and reads the values back after IDOK.
//
// A slider position s stands for (s - 100) * 0.01; a value v sets the position v * 100
// (truncated) + 100. A slider changes its value when it is let go; a typed value moves its slider
// and the preview at once. Clearing "Lighten" hides its six controls but keeps their values.

#include "platform/imbrel/DIB.h"
#include "platform/ui/Dialog.h"

class QFrame;

class CDlgBmpAdjust : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 217;
    enum Ctrl {
        IDC_PREVIEW = 3013,
        IDC_MIRRORX = 3380,
        IDC_MIRRORY = 3381,
        IDC_INVERT = 1164,
        IDC_GRAY = 1166,
        IDC_DITHER = 1165,
        IDC_LIGHTEN = 1167,
        IDC_CAP_BRIGHT = 1157,
        IDC_BRIGHT = 1094,
        IDC_BRIGHT_SLIDER = 3011,
        IDC_CAP_CONTRAST = 1170,
        IDC_CONTRAST = 1156,
        IDC_CONTRAST_SLIDER = 3012,
    };

    explicit CDlgBmpAdjust(QWidget* parent = nullptr);

    const CDIB* m_pImage = nullptr;
    int m_bLighten = 0;
    int m_bDither = 0;
    int m_bGrey = 0;
    int m_bInvert = 0;
    int m_bMirrorX = 0;
    int m_bMirrorY = 0;
    double m_dBright = 0.0;
    double m_dContrast = 0.0;

    const CDIB& GetPreview() const { return m_preview; }
    static double SliderValue(int pos) { return (pos - 100) * 0.01; }
    static int SliderPos(double v) { return int(v * 100) + 100; }

    void OnBrightReleased();
    void OnContrastReleased();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakePreview();
    void ShowLighten();
    void OnSwitch();
    void OnLighten();
    void OnTyped(int editId, int sliderId, double& value);

    QFrame* m_pFrame = nullptr;
    CDIB m_preview;
    bool m_bQuiet = false;
};
