#include "camera/DlgVideoParam.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/records/TextHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Text that is not a number reads as 0, as the operator's integer fields always did.
int ReadInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

CDlgVideoParam::CDlgVideoParam(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("视频参数"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Row { int id; const char* caption; int unitId; };
    const Row rows[] = {
        {IDC_WND_WIDTH, "视频窗口的实际宽度", IDC_UNIT_WIDTH},
        {IDC_WND_HEIGHT, "视频窗口的实际高度", IDC_UNIT_HEIGHT},
        {IDC_LINE_LEN, "自动补偿的十字线的线长a", 0},
        {IDC_LINE_WIDTH, "自动补偿的十字线的线宽b", 0},
        {IDC_START_X, "寻找区域的起点坐标 X", 0},
        {IDC_START_Y, "寻找区域的起点坐标 Y", 0},
        {IDC_SEARCH_WIDTH, "寻找区域的宽度", 0},
        {IDC_SEARCH_HEIGHT, "寻找区域的高度", 0},
    };
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        grid->addWidget(AddEdit(row.id), r, 1);
        if (row.unitId)
            grid->addWidget(AddStatic(row.unitId, QStringLiteral("mm")), r, 2);
        else
            grid->addWidget(new QLabel(QStringLiteral("pixel"), this), r, 2);
        ++r;
    }
    box->addLayout(grid);
    box->addLayout(AddOkCancelRow(QStringLiteral("OK"), QStringLiteral("Cancel")));
}

bool CDlgVideoParam::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_UNIT_WIDTH, gf_GetUnitStr());
    SetDlgItemText(IDC_UNIT_HEIGHT, gf_GetUnitStr());
    SetDlgItemDouble(IDC_WND_WIDTH, m_dWndWidth, 3);
    SetDlgItemDouble(IDC_WND_HEIGHT, m_dWndHeight, 3);
    SetDlgItemText(IDC_LINE_LEN, QString::number(m_nLineLen));
    SetDlgItemText(IDC_LINE_WIDTH, QString::number(m_nLineWidth));
    SetDlgItemText(IDC_START_X, QString::number(m_nStartX));
    SetDlgItemText(IDC_START_Y, QString::number(m_nStartY));
    SetDlgItemText(IDC_SEARCH_WIDTH, QString::number(m_nSearchWidth));
    SetDlgItemText(IDC_SEARCH_HEIGHT, QString::number(m_nSearchHeight));
    return true;
}

void CDlgVideoParam::OnOK()
{
    m_dWndWidth = GetDlgItemNumber(IDC_WND_WIDTH);
    m_dWndHeight = GetDlgItemNumber(IDC_WND_HEIGHT);
    m_nLineLen = std::max(1, ReadInt(GetDlgItemText(IDC_LINE_LEN)));
    m_nLineWidth = std::max(1, ReadInt(GetDlgItemText(IDC_LINE_WIDTH)));
    if (m_nLineLen <= m_nLineWidth)
        m_nLineLen = m_nLineWidth + 1;
    m_nStartX = ReadInt(GetDlgItemText(IDC_START_X));
    m_nStartY = ReadInt(GetDlgItemText(IDC_START_Y));
    m_nSearchWidth = std::max(10, ReadInt(GetDlgItemText(IDC_SEARCH_WIDTH)));
    m_nSearchHeight = std::max(10, ReadInt(GetDlgItemText(IDC_SEARCH_HEIGHT)));
    CDialog::OnOK();
}
