#include "properties/DlgPropPolygon.h"

#include "platform/fennix/model/EntPolygon2d.h"
#include "platform/fennix/config/Language.h"

#include <QGridLayout>

CDlgPropPolygon::CDlgPropPolygon() : CGeomPage(IDD, ENT_POLYGON)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddStatic(IDC_EDGENUM_CAPTION, QString()), 0, 0);
    grid->addWidget(AddEdit(IDC_EDGENUM), 0, 1);
    grid->addWidget(AddIconButton(IDC_STAR), 1, 0);
    grid->setRowStretch(2, 1);
    HandleControl(IDC_EDGENUM, EN_CHANGE, [this]() { NotifyModified(PAGE_CHANGED); });
    HandleClick(IDC_STAR, [this]() { OnStar(); });
}

void CDlgPropPolygon::SetTexts()
{
    SetDlgItemText(IDC_EDGENUM_CAPTION, gf_Str("EDGENUM", "Edge Num"));
}

bool CDlgPropPolygon::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    SetTexts();
    SetButtonIcon(IDC_STAR, m_bStar ? ICON_STAR : ICON_PENTAGON);
    return true;
}

void CDlgPropPolygon::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_EDGENUM, m_nEdgeNum);
    DDV_MinMaxInt(pDX, m_nEdgeNum, CEntPolygon2d::MIN_EDGES, CEntPolygon2d::MAX_EDGES);
}

void CDlgPropPolygon::LoadFromEntity(CEntity* ent)
{
    const auto* polygon = static_cast<const CEntPolygon2d*>(ent);
    m_nEdgeNum = polygon->m_nEdgeNum;
    m_bStar = polygon->IsStar() ? 1 : 0;
    SetButtonIcon(IDC_STAR, m_bStar ? ICON_STAR : ICON_PENTAGON);
    UpdateData(false);
}

void CDlgPropPolygon::OnStar()
{
    m_bStar = m_bStar == 0 ? 1 : 0;
    SetButtonIcon(IDC_STAR, m_bStar ? ICON_STAR : ICON_PENTAGON);
    NotifyModified(PAGE_CHANGED);
}

bool CDlgPropPolygon::ReadFields()
{
    return UpdateData(true);
}

bool CDlgPropPolygon::WriteToCopy(CEntity* copy)
{
    auto* polygon = static_cast<CEntPolygon2d*>(copy);
    polygon->m_nEdgeNum = m_nEdgeNum;
    polygon->m_nFlag = m_bStar ? (polygon->m_nFlag | CEntPolygon2d::POLYF_STAR)
                               : (polygon->m_nFlag & ~CEntPolygon2d::POLYF_STAR);
    return true;
}
