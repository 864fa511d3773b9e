#pragma once

// The camera placement dialog: two mirror switches, the picture's lower-left corner and its
// width and height; in offset form (a calibration exists) only the X and Y offset. The caller
// fills the members before DoModal and reads them after IDOK; values pass as they are.

#include "platform/ui/Dialog.h"

class CDlgCameraCalib : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 390,
        IDC_MIRRORX = 1130, IDC_MIRRORY = 1131,
        IDC_X = 1397, IDC_Y = 1399, IDC_WIDTH = 1405, IDC_HEIGHT = 1416,
        IDC_UNIT_X = 1251, IDC_UNIT_Y = 1252, IDC_UNIT_HEIGHT = 1253, IDC_UNIT_WIDTH = 1254,
        IDC_CAP_WIDTH = 309, IDC_CAP_HEIGHT = 5009,
    };

    explicit CDlgCameraCalib(QWidget* parent = nullptr);

    int m_nMirrorX = 0;
    int m_nMirrorY = 0;
    double m_dX = 0;
    double m_dY = 0;
    double m_dHeight = 0;
    double m_dWidth = 0;
    int m_bCalibrated = 0;   // 1: offset form

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
