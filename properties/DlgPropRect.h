#pragma once

// The rectangle page (template 173): the four corner roundings, 0 to 100, each in an edit with
// arrows at its corner of a frame, and "All Corner Round", which makes a change of one corner
// (typed and left, or stepped by an arrow) move the other three by the same amount. Every value
// is limited to 0..100; fractions of a stored rounding are kept.

#include "properties/GeomPage.h"

class CUpDownEdit;

class CDlgPropRect : public CGeomPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 173;
    enum CtrlId {
        IDC_ROUND_CAPTION = 1218,
        IDC_ALLROUND = 1104,
        IDC_ROUND_BL = 1122,
        IDC_ROUND_TL = 1124,
        IDC_ROUND_BR = 1101,
        IDC_ROUND_TR = 1123,
    };

    CDlgPropRect();

    void SetTexts() override;

    double m_dRoundBottomLeft = 0.0;
    double m_dRoundTopLeft = 0.0;
    double m_dRoundBottomRight = 0.0;
    double m_dRoundTopRight = 0.0;
    int m_bAllRound = 0;

protected:
    bool OnInitDialog() override;
    void LoadFromEntity(CEntity* ent) override;
    bool ReadFields() override;
    bool WriteToCopy(CEntity* copy) override;

private:
    struct Corner
    {
        int editId;
        int entCorner;                      // CEntRect2d::Corner
        double CDlgPropRect::*member;
    };
    static const Corner CORNERS[4];

    void OnCornerKillFocus(int c);
    void OnCornerSpin(int c, int step);
    void OnAllRound();
    // Every corner from its edit; a refused one is shown again as it was (restore) or left
    // for the operator to mend.
    bool ReadCorners(bool restore);
    // Adds d to corner c, and with All round to the other three, each limited to 0..100.
    void ChangeCorner(int c, double d);
    void ShowCorners();
};
