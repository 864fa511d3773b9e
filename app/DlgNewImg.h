#pragma once

#include "platform/ui/Dialog.h"

// "New Image": the name of the image to add; opens empty every time, refuses an empty name.
class CDlgNewImg : public CDialog
{
    Q_OBJECT

public:
    enum { IDD = 235 };
    explicit CDlgNewImg(QWidget* parent = nullptr);

    QString m_strName;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
