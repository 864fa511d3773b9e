#pragma once

// Sixteen check boxes over a 16-bit port mask: box IDC_BIT0 + i is bit i, bit 0 on the right.

#include "platform/ui/Dialog.h"

class CDlgIOMask : public CDialog
{
public:
    enum { IDD = 347, IDC_BIT0 = 1011 };
    explicit CDlgIOMask(QWidget* parent = nullptr);

    quint16 m_nMask = 0;
    QString m_strTitle;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
