#pragma once

// The Scale page (template 2042): scales the pick by two percentages about its reference point
// (the centre at first) and mirrors it left-right and top-bottom through that point. With the
// link on, an arrow or leaving an edit copies its percentage to the other edit. Percentages
// below 0.001 are refused with a message.

#include "commands/TransPage.h"

class CDlgTransScale : public CTransPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2042;
    enum {
        IDC_TITLE_SCALE = 5024,
        IDC_PROPORTIONAL = 1274,
        IDC_MIRRORH = 1271,
        IDC_MIRRORV = 1273,
        IDC_MIRRORLABEL = 1270,
    };

    explicit CDlgTransScale(QWidget* parent = nullptr);

    bool Apply(bool copy) override;
    // The edit id lost the focus: with the link on, the other edit takes its text as typed.
    void OnKillFocus(int id) override;

    int m_bProportional = 1;
    int m_bMirrorH = 0;
    int m_bMirrorV = 0;
    double m_dScaleX = 100;
    double m_dScaleY = 100;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSpin(int id, int delta) override;
};
