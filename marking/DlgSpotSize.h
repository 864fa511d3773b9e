#pragma once

// The spot-size calculator: a row of laser spots as the head lays them down, each drawn at the
// spot diameter and spaced speed / frequency apart. The caller sets speed and frequency, runs
// DoModal, and on IDOK reads them back. The spot diameter is the dialog's own value and lasts for
// the program run (shown once converted to inch when the configuration is in inch).

#include "platform/gometa/Pt2d.h"
#include "platform/ui/Dialog.h"

#include <vector>

// The preview: eleven circles of radius 1 on the x axis, the middle one at the origin, spaced
// `step` spot radii apart, drawn at a scale that shows at least 5 units both ways.
class CSpotPreviewWnd : public QWidget
{
    Q_OBJECT

public:
    explicit CSpotPreviewWnd(QWidget* parent = nullptr);

    // Rebuilds the circles (diameter at least 0.001, frequency at least 1) and redraws.
    void UpdatePreview(double diameter, double speed, double frequency);

    // Distance between spots in spot radii: (speed / frequency) / (diameter / 2).
    double GetStep() const { return m_dStep; }
    const std::vector<Pt2d>& GetCenters() const { return m_centers; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_dStep = 0.0;
    std::vector<Pt2d> m_centers;
};

class CDlgSpotSize : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 379,
        IDC_DIAMETER = 1083, IDC_SPEED = 1082, IDC_FREQ = 1098,
        IDC_SLIDER_SPEED = 3011, IDC_SLIDER_FREQ = 3012, IDC_PREVIEW = 3248,
        IDC_CAP_DIAMETER = 1286, IDC_CAP_SPEED = 1285, IDC_CAP_FREQ = 1283,
        IDC_UNIT_DIAMETER = 1251, IDC_UNIT_SPEED = 1252,
    };

    explicit CDlgSpotSize(QWidget* parent = nullptr);

    double m_dDiameter = 0.05;     // length unit of the configuration
    double m_dSpeed = 1000.0;      // length unit per second
    double m_dFrequency = 10000.0; // Hz

    CSpotPreviewWnd* GetPreview() const { return m_pPreview; }

    // The process-wide diameter and its once-to-inch flag, back to their start (tests).
    static void ResetSpotDiameter();
    static double GetSpotDiameter();

protected:
    bool OnInitDialog() override;

private:
    void OnChangeDiameter();
    void OnChangeSpeed();
    void OnChangeFrequency();
    void OnReleaseSpeedSlider();
    void OnReleaseFrequencySlider();
    void UpdatePreview();

    CSpotPreviewWnd* m_pPreview = nullptr;
};
