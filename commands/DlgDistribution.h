#pragma once

// The distribution dialog (template 358): two groups of four check boxes, each group a choice of
// at most one box (all clear means none). A click on a box chooses it, a click on the ticked box
// clears its group. OK takes each group's first ticked box.

#include "commands/CmdAlign.h"
#include "platform/ui/Dialog.h"

class CDlgDistribution : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 358;
    enum {
        IDC_TOP = 1130,      // vertical modes 1 to 4: 1130 to 1133
        IDC_VCEN = 1131,
        IDC_VSPACE = 1132,
        IDC_BOTTOM = 1133,
        IDC_LEFT = 1134,     // horizontal modes 1 to 4: 1134 to 1137
        IDC_HCEN = 1135,
        IDC_HSPACE = 1136,
        IDC_RIGHT = 1137,
    };

    explicit CDlgDistribution(const DistributionSettings& s, QWidget* parent = nullptr);

    // The choices as shown; after IDOK those that OK read.
    const DistributionSettings& GetSettings() const { return m_settings; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBox(int id);
    void UpdateChecks();

    DistributionSettings m_settings;
};
