#pragma once

// Node Align: the side to which the node tool aligns the picked nodes (Top, Right, Bottom, Left,
// set like a compass) and whether bezier handles are aligned too. Every opening starts at Top with
// the check box set; OK leaves the choice in m_nDirection and m_nAlignCtrl.

#include "platform/ui/Dialog.h"

class CDlgNodeAlign : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 2007,
        IDC_TOP = 1421,
        IDC_RIGHT = 1335,
        IDC_BOTTOM = 1337,
        IDC_LEFT = 1339,
        IDC_ALIGN_CTRL = 1340,
    };

    explicit CDlgNodeAlign(QWidget* parent = nullptr);
    ~CDlgNodeAlign() override;

    int m_nAlignCtrl = 1;
    int m_nDirection = 0;   // 0 top, 1 right, 2 bottom, 3 left

    void OnTop() { SetDirection(0); }
    void OnRight() { SetDirection(1); }
    void OnBottom() { SetDirection(2); }
    void OnLeft() { SetDirection(3); }
    void OnAlignCtrl();

protected:
    bool OnInitDialog() override;

private:
    void SetDirection(int dir);
};
