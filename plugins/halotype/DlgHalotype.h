#pragma once

// The ring-marking dialog: the ring's geometry (kept in "ring.par", the host's work area following
// the unrolled ring) and the operator's distortion and trapezium additions. It is the window that
// owns marking while it runs (CCmdHalotype).

#include "platform/ui/Dialog.h"
#include "plugins/halotype/RingParam.h"

#include <memory>

class CRingDlgUi;
class CRingMark;
class CZelDev;

class CDlgHalotype : public CDialog
{
    Q_OBJECT
public:
    enum : int
    {
        IDC_RING_DIAMETER = 17042,
        IDC_RING_HEIGHT = 17045,
        IDC_FOCUS_LENGTH = 17047,
        IDC_BASE_HEIGHT = 17051,
        IDC_RING_L = 17061,
        IDC_RING_ANGLE = 17068,
        IDC_DISTRX = 17100,
        IDC_DISTRY = 17101,
        IDC_TRAPEX = 17102,
        IDC_DISTRX_VALUE = 17110,
        IDC_DISTRY_VALUE = 17111,
        IDC_TRAPEX_VALUE = 17112,
    };

    explicit CDlgHalotype(QWidget* parent = nullptr);
    ~CDlgHalotype() override;

    CZelDev* m_pDev = nullptr;
    CRingParam m_param;

    void LoadRingParam();
    // Writes the geometry and moves the host's work area; a failed write is reported.
    void SaveRingParam();
    // Letter-by-letter marking, light, jogs, edits and scan.
    std::unique_ptr<CRingDlgUi> m_pRingUi;
    std::unique_ptr<CRingMark> m_pRing;

    // Asks for one distortion addition (0 DISTRX, 1 DISTRY, 2 TRAPEX); Cancel changes nothing.
    void OnDistortion(int which);

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    void OnGeometryEdited(int id);
    void ShowDistortion();
};
