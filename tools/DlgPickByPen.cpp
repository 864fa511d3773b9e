#include "tools/DlgPickByPen.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/PenBox.h"
#include "tools/PenColorDelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int COL_PEN = 0;
constexpr int COL_COLOUR = 1;

} // namespace

CDlgPickByPen::CDlgPickByPen(QWidget* parent) : CDialog(IDD, parent)
{
    m_penList = new QTableWidget(this);
    m_penList->setColumnCount(2);
    m_penList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_penList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_penList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_penList->setShowGrid(true);
    m_penList->verticalHeader()->hide();
    m_penList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_penList->horizontalHeader()->setStretchLastSection(true);
    m_penList->setItemDelegateForColumn(COL_COLOUR, new CPenColorDelegate(COL_COLOUR, m_penList));
    m_penList->setFixedSize(180, 290);
    Bind(IDC_PEN_LIST, m_penList);
    QObject::connect(m_penList, &QTableWidget::cellDoubleClicked, this, [this] { OnOK(); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddButton(IDOK, QStringLiteral("&OK")));
    buttons->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")));
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_penList);
    layout->addLayout(buttons);
}

CDlgPickByPen::~CDlgPickByPen() = default;

bool CDlgPickByPen::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("PICK_PEN"), QStringLiteral("Pick by pen")));
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&OK")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));

    m_penList->clear();
    m_penList->setHorizontalHeaderLabels(
        {gf_Str(QStringLiteral("PENNO"), QStringLiteral("Pen No")),
         gf_Str(QStringLiteral("COLOR"), QStringLiteral("Color"))});
    // The colour column takes the rest (about 7/10), so no horizontal scroll bar appears
    // beside the vertical one.
    m_penList->setColumnWidth(COL_PEN, m_penList->width() * 3 / 10);
    m_penList->setRowCount(CPenBox::PEN_COUNT);
    for (int i = 0; i < CPenBox::PEN_COUNT; ++i) {
        m_penList->setItem(i, COL_PEN, new QTableWidgetItem(QString::number(i)));
        m_penList->setItem(i, COL_COLOUR, new QTableWidgetItem);
    }
    m_penList->selectRow(0);
    return true;
}

void CDlgPickByPen::OnOK()
{
    const QModelIndexList rows = m_penList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        MessageBox(gf_Str(QStringLiteral("PLSPICKAPEN"), QStringLiteral("Please pick a pen!")),
                   QString(), MB_OK);
        return;
    }
    m_nChosenPen = rows.first().row();
    EndDialog(IDOK);
}
