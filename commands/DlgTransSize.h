#pragma once

// The Size page (template 2043): scales the pick about its reference point (the centre at first)
// so that the pick box gets the typed width and height. Every pick change shows the new pick's
// size. With the link on, the other edit follows by the pick's aspect. A size below 0.001 is
// refused with a message; a pick without width (or height) takes no new width (height): a typed
// one is refused with a message, the factor stays 1 otherwise.

#include "commands/TransPage.h"

class CDlgTransSize : public CTransPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2043;
    enum { IDC_PROPORTIONAL = 1274 };
    static constexpr double MIN_SIZE = 0.001;

    explicit CDlgTransSize(QWidget* parent = nullptr);

    bool Apply(bool copy) override;
    void OnKillFocus(int id) override;

    int m_bProportional = 1;
    double m_dAspect = 1.0;   // width / height at the last refresh; 0 for a flat pick

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnUnitChanged() override;
    void ShowValues(bool pickChanged) override;

private:
    void OnSpin(int id, int delta) override;
    // Writes the other edit from w (id is the width) or h by the aspect, with the link on.
    void Link(int id, double value);
};
