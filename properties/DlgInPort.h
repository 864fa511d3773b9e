#pragma once

// Edits an entity's input condition (template 2055): for each input the configuration's input-port
// mask lets the operator use, whether it must be on (ticked), must be off (clear) or does not
// matter (indeterminate). Boxes 1011 to 1026 stand for inputs 0 to 15; inputs outside the mask
// are disabled and their bits come back as they went in.

#include "platform/ui/Dialog.h"

class CDlgInPort : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 2055;
    enum { IDC_INPUT0 = 1011, IDC_GROUP = 1030 };

    explicit CDlgInPort(QWidget* parent = nullptr);

    quint16 m_nMustOn = 0;
    quint16 m_nMustOff = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
