#pragma once

// The polygon page (template 2035): the edge count, 3 to 500, and star or polygon. A count
// that is no whole number or out of range is refused with the kit's message and the polygon
// stays as it is.

#include "properties/GeomPage.h"

class CDlgPropPolygon : public CGeomPage
{
    Q_OBJECT

public:
    static constexpr int IDD = 2035;
    enum CtrlId {
        IDC_EDGENUM_CAPTION = 1393,
        IDC_EDGENUM = 1061,
        IDC_STAR = 1396,
    };

    CDlgPropPolygon();

    void SetTexts() override;

    int m_nEdgeNum = 0;
    int m_bStar = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadFromEntity(CEntity* ent) override;
    bool ReadFields() override;
    bool WriteToCopy(CEntity* copy) override;

private:
    void OnStar();
};
