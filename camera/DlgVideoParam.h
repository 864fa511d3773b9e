#pragma once

// Video-window and search-area parameters. Nothing in the program opens it.

#include "platform/ui/Dialog.h"

class CDlgVideoParam : public CDialog
{
    Q_OBJECT

public:
    enum {
        IDD = 403,
        IDC_WND_WIDTH = 1053, IDC_WND_HEIGHT = 1054, IDC_LINE_LEN = 1055, IDC_LINE_WIDTH = 1056,
        IDC_START_X = 1057, IDC_START_Y = 1058, IDC_SEARCH_WIDTH = 1059, IDC_SEARCH_HEIGHT = 1060,
        IDC_UNIT_WIDTH = 1251, IDC_UNIT_HEIGHT = 1252,
    };

    explicit CDlgVideoParam(QWidget* parent = nullptr);

    double m_dWndWidth = 1.0;
    double m_dWndHeight = 1.0;
    int m_nLineLen = 10;     // a, pixels
    int m_nLineWidth = 5;    // b, pixels
    int m_nStartX = 0;
    int m_nStartY = 0;
    int m_nSearchWidth = 1000;
    int m_nSearchHeight = 1000;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
