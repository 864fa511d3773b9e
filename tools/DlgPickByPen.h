#pragma once

// Lists the document's 256 pens with their colours; OK gives the chosen pen to the pick tool's
// Pick by pen, which then picks the entities of that pen.

#include "platform/ui/Dialog.h"

class QTableWidget;

class CDlgPickByPen : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 2047, IDC_PEN_LIST = 1451 };

    explicit CDlgPickByPen(QWidget* parent = nullptr);
    ~CDlgPickByPen() override;

    // The pen list (control 1451).
    QTableWidget* GetPenList() const { return m_penList; }

    // Index (0 to 255) of the row chosen, written by OK.
    int m_nChosenPen = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QTableWidget* m_penList = nullptr;
};
