#pragma once

// The spiral dialog (template 388): the spiral page embedded without its "Delete Spiral" button.
// Its caller sets m_spiralParam before DoModal; OK takes the page's parameters into m_spiralParam
// and into the configuration's spiral defaults (the file is not written here).

#include "core/SpiralParamPage.h"
#include "platform/ui/Dialog.h"

class CDlgSpiral : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 388;
    enum Ctrl { IDC_FRAME = 1171 };

    explicit CDlgSpiral(QWidget* parent = nullptr);

    CSpiralHatchParam m_spiralParam;
    CSpiralParamPage& GetPage() { return m_page; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CSpiralParamPage m_page;
};
