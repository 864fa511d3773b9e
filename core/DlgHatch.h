#pragma once

// The hatch dialog (template 186): the modal editor of one hatch set - the three blocks, the
// contour flag and the toggle flag - on the embedded hatch page. It changes no entity: its caller
// reads the members after IDOK. OK also makes the set the configuration's default hatch set and,
// with the one-by-one choice offered, keeps that choice in "custom.ini" [HATCH] HATCHSINGLE.
// "Delete Hatch" ends it with DELETE_HATCH and takes nothing from the page.

#include "core/HatchParamPage.h"
#include "platform/ui/Dialog.h"

class CDlgHatch : public CDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 186;
    static constexpr int DELETE_HATCH = 3068;
    enum Ctrl { IDC_FRAME = 1171, IDC_DELHATCH = 3068, IDC_ONEBYONE = 3280 };

    explicit CDlgHatch(QWidget* parent = nullptr);
    ~CDlgHatch() override;

    int m_nMarkContour = 1;
    int m_nToggleFlag = 0;
    CHatchParam m_hatchParam[CEntHatchGroup::HATCH_BLOCKS];
    int m_bShowDelete = 0;
    int m_bShowOneByOne = 0;
    int m_bUseCfgDefaults = 1;
    int m_bOneByOne = 0;

    CHatchParamPage& GetPage() { return m_page; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    virtual void DeleteHatch();

private:
    CHatchParamPage m_page;
};
