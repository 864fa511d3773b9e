#pragma once

// Chooses the position datum (template 2053): which point of the picked box a typed X and Y
// stand for. The caller sets m_nDatum, runs DoModal and reads it back after IDOK.

#include "platform/ui/Dialog.h"

class CDatumGrid;

class CDlgPosDatum : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2053;

    explicit CDlgPosDatum(QWidget* parent = nullptr);

    int m_nDatum = 0;

protected:
    bool OnInitDialog() override;

private:
    CDatumGrid* m_pGrid;
};
