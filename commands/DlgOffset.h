#pragma once

// The offset dialog of the offset command with a pick: delete the old curves, offset inside,
// round the corners, and the distance (document unit, at least 0.001). Its values live for the
// program run: each opening starts from the last OK (first: 1, 1, 0 and 0.1).

#include "platform/ui/Dialog.h"

class CDlgOffset : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 417,
        IDC_DELOLD = 1130,
        IDC_INSIDE = 1131,
        IDC_ARCCORNER = 1132,
        IDC_DIST_LABEL = 3173,
        IDC_DIST = 1384,
        IDC_UNIT = 1252,
    };
    static constexpr double MIN_DISTANCE = 0.001;

    explicit CDlgOffset(QWidget* parent = nullptr);

    // Back to the first values (a new program run).
    static void ResetStatics();
    // A change of unit: the distance offered next time, by the factor.
    static void ScaleStatics(double f);

    int m_bDeleteOld;
    int m_bOffsetInside;
    int m_bArcCorner;
    double m_dDistance;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
