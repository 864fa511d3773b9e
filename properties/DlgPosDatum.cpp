#include "properties/DlgPosDatum.h"

#include "core/DatumGrid.h"
#include "platform/fennix/config/Language.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

CDlgPosDatum::CDlgPosDatum(QWidget* parent) : CDialog(IDD, parent)
{
    auto* group = new QGroupBox(this);
    auto* inGroup = new QVBoxLayout(group);
    m_pGrid = new CDatumGrid(this, group);
    inGroup->addWidget(m_pGrid);
    connect(m_pGrid, &CDatumGrid::IndexChosen, this, [this](int index) { m_nDatum = index; });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDOK, QStringLiteral("&OK")));
    buttons->addWidget(AddButton(IDCANCEL, QStringLiteral("&Cancel")));
    auto* top = new QHBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
}

bool CDlgPosDatum::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("SELPOSDATUM", "Select position coordinate datum"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    m_pGrid->SetIndex(m_nDatum);
    return true;
}
