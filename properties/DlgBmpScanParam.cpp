#include "properties/DlgBmpScanParam.h"

#include "platform/fennix/config/Language.h"
#include "properties/GreyCurveWnd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

CDlgBmpScanParam::CDlgBmpScanParam(QWidget* parent) : CDialog(IDD, parent)
{
    m_curvePoints[0] = {0, 0};
    m_curvePoints[1] = {255, 255};
    for (int i = 0; i < 256; ++i)
        m_greyTable[i] = (unsigned char)i;

    // The fields on the left, OK at the top right with Cancel below it.
    auto* box = new QHBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(AddCheck(IDC_YSCAN, QString()), 0, 0, 1, 3);
    g->addWidget(AddCheck(IDC_LINEINC, QString()), 1, 0);
    g->addWidget(AddEdit(IDC_LINEINC_VALUE), 1, 1);
    g->addWidget(AddStatic(0, QStringLiteral("(1-100)")), 1, 2);
    g->addWidget(AddCheck(IDC_SKIPLOW, QString()), 2, 0);
    g->addWidget(AddEdit(IDC_LOWGREY), 2, 1);
    g->addWidget(AddStatic(3254, QStringLiteral("(0-255)")), 2, 2);
    g->addWidget(AddCheck(IDC_LINEFEEDMALP, QString()), 3, 0, 1, 3);
    g->addWidget(AddCheck(IDC_OPTIMIZE, QString()), 4, 0, 1, 3);
    const int rows[4][3] = {{IDC_CAP_ACC, IDC_ACC, IDC_UNIT2},
                            {IDC_CAP_DEC, IDC_DEC, IDC_UNIT3},
                            {IDC_CAP_ALLOFFSET, IDC_ALLOFFSET, IDC_UNIT4},
                            {IDC_CAP_BIDIROFFSET, IDC_BIDIROFFSET, IDC_UNIT1}};
    for (int r = 0; r < 4; ++r) {
        g->addWidget(AddStatic(rows[r][0], QString()), 5 + r, 0);
        g->addWidget(AddEdit(rows[r][1]), 5 + r, 1);
        g->addWidget(AddStatic(rows[r][2], QString()), 5 + r, 2);
    }
    box->addLayout(g);

    // The curve, its list and Reset: kept, never shown.
    m_pCurve = new CGreyCurveWnd(this);
    Bind(IDC_CURVE, m_pCurve);
    m_pCurve->hide();
    m_pList = new QTableWidget(256, 2, this);
    m_pList->verticalHeader()->hide();
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    Bind(IDC_LIST, m_pList);
    m_pList->hide();
    AddButton(IDC_RESET, QString())->hide();
    auto* okCancel = new QVBoxLayout;
    okCancel->addWidget(AddButton(IDOK, QStringLiteral("&OK")));
    okCancel->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")));
    okCancel->addStretch(1);
    box->addLayout(okCancel);

    HandleClick(IDC_LINEINC, [this] { OnLineIncrement(); });
    HandleClick(IDC_SKIPLOW, [this] { OnSkipLowGrey(); });
    HandleClick(IDC_RESET, [this] { OnReset(); });
    m_pCurve->m_onChanged = [this] { UpdateGreyList(); };
}

void CDlgBmpScanParam::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_YSCAN, m_bYScan);
    DDX_Check(pDX, IDC_LINEINC, m_bLineInc);
    DDX_Text(pDX, IDC_LINEINC_VALUE, m_nLineInc);
    DDV_MinMaxInt(pDX, m_nLineInc, 1, 100);
    DDX_Text(pDX, IDC_BIDIROFFSET, m_dBiDirOffset);
    DDX_Text(pDX, IDC_ACC, m_dAccDist);
    DDX_Text(pDX, IDC_DEC, m_dDecDist);
    DDX_Text(pDX, IDC_ALLOFFSET, m_dAllOffset);
    DDX_Check(pDX, IDC_SKIPLOW, m_bSkipLowGrey);
    DDX_Check(pDX, IDC_LINEFEEDMALP, m_bLineFeedMalposition);
    DDX_Check(pDX, IDC_OPTIMIZE, m_bOptimize);
    DDX_Text(pDX, IDC_LOWGREY, m_nLowGrey);
    DDV_MinMaxInt(pDX, m_nLowGrey, 0, 255);
}

bool CDlgBmpScanParam::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("BITMAP", "Bitmap"));
    const struct { int id; const char* key; const char* text; } texts[] = {
        {IDC_YSCAN, "YSCAN", "Y Scan"},
        {IDC_LINEINC, "LINEINC", "scan line increment"},
        {IDC_SKIPLOW, "DISMARKLOWPT", "Disable Mark Low Gray Point"},
        {IDC_LINEFEEDMALP, "LINEFEEDMALP", "Line feed malposition"},
        {IDC_OPTIMIZE, "OPTIMIZEMODE", "Optimize Mode"},
        {IDC_CAP_ACC, "ACCDIST", "Acc. Dist."},
        {IDC_CAP_DEC, "DECDIST", "Dec. Dist."},
        {IDC_CAP_ALLOFFSET, "ALLOFFSET", "All Offset"},
        {IDC_CAP_BIDIROFFSET, "BIDIROFFSET", "BiDir Offset"},
        {IDC_RESET, "RESET", "Reset"},
    };
    for (const auto& t : texts)
        SetDlgItemText(t.id, gf_Str(t.key, t.text));
    for (int id : {IDC_UNIT1, IDC_UNIT2, IDC_UNIT3, IDC_UNIT4})
        SetDlgItemText(id, gf_GetUnitStr());
    EnableDlgItem(IDC_LINEINC_VALUE, m_bLineInc != 0);
    EnableDlgItem(IDC_LOWGREY, m_bSkipLowGrey != 0);
    LoadCurve();
    m_pList->setHorizontalHeaderLabels({gf_Str("GRAY", "Gray"), gf_Str("POWER", "Power")});
    for (int i = 0; i < 256; ++i)
        m_pList->setItem(i, 0, new QTableWidgetItem(QString::asprintf("%d", i)));
    UpdateGreyList();
    return true;
}

void CDlgBmpScanParam::LoadCurve()
{
    m_pCurve->m_points.clear();
    const int n = std::clamp(m_nCurvePoints, 0, 20);
    for (int i = 0; i < n; ++i)
        m_pCurve->m_points.push_back({m_curvePoints[i].grey, m_curvePoints[i].power});
    m_pCurve->update();
}

void CDlgBmpScanParam::UpdateGreyList()
{
    m_pCurve->ComputeTable(m_greyTable);
    for (int i = 0; i < 256; ++i)
        m_pList->setItem(i, 1, new QTableWidgetItem(QString::asprintf("%.1f%%", m_greyTable[i] * 100.0 / 255.0)));
}

void CDlgBmpScanParam::OnReset()
{
    m_nCurvePoints = 2;
    m_curvePoints[0] = {0, 0};
    m_curvePoints[1] = {255, 255};
    LoadCurve();
    UpdateGreyList();
}

void CDlgBmpScanParam::OnLineIncrement()
{
    UpdateData(true);
    EnableDlgItem(IDC_LINEINC_VALUE, GetCheck(IDC_LINEINC) == BST_CHECKED);
}

void CDlgBmpScanParam::OnSkipLowGrey()
{
    UpdateData(true);
    EnableDlgItem(IDC_LOWGREY, GetCheck(IDC_SKIPLOW) == BST_CHECKED);
}

void CDlgBmpScanParam::OnOK()
{
    m_nCurvePoints = std::min(int(m_pCurve->m_points.size()), 20);
    for (int i = 0; i < m_nCurvePoints; ++i)
        m_curvePoints[i] = {m_pCurve->m_points[size_t(i)].grey, m_pCurve->m_points[size_t(i)].power};
    m_pCurve->ComputeTable(m_greyTable);
    CDialog::OnOK();
}
