#pragma once

// The grid page of the array dialog (child template 2058). The arrows beside the four edits step
// from the value the page last set (not from text typed since) and write it back; SaveValues
// reads the edits, clamps the counts to 1..1000 and stores everything.

#include "commands/CmdArray.h"
#include "platform/ui/Dialog.h"

class CDlgArrayRect : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2058;
    enum {
        IDC_COUNTX = 1053,
        IDC_COUNTY = 1074,
        IDC_DISTX = 1088,
        IDC_DISTY = 1095,
        IDC_OFFSETDIST = 1450,   // first of the radio group: by offset
        IDC_ENTSPACE = 1452,     // by graph distance
        IDC_COLUMNFIRST = 1037,
        IDC_ZIGZAG = 1039,
        IDC_LABELX = 1269,
        IDC_LABELY = 1449,
        IDC_LABELDISTX = 1272,
        IDC_LABELDISTY = 1275,
        IDC_DISTGROUP = 1453,
    };

    explicit CDlgArrayRect(const ArraySettings& s, QWidget* parent = nullptr);

    void SaveValues(ArraySettings& s);

    int m_bColumnFirst;
    int m_bZigzag;
    int m_nCountX;
    int m_nCountY;
    float m_fDistX;
    float m_fDistY;
    int m_nDistMode;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void UpdateIcons();
};
