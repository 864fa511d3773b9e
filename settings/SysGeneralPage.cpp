#include "settings/SysGeneralPage.h"

#include "settings/DlgIOMask.h"
#include "settings/ProgramChooser.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/TolvexCfg.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace {
QString Str(const char* key, const char* english)
{
    return gf_Str(QLatin1String(key), QLatin1String(english));
}
} // namespace

CSysGeneralPage::CSysGeneralPage() : CSysPage(IDD)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(AddStatic(IDC_UNIT_LABEL, QString()), row, 0);
    grid->addWidget(AddCombo(IDC_UNIT), row++, 1);
    grid->addWidget(AddStatic(IDC_PASTEX_LABEL, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_PASTEX), row, 1);
    grid->addWidget(AddStatic(IDC_UNIT1, QString()), row++, 2);
    grid->addWidget(AddStatic(IDC_PASTEY_LABEL, QString()), row, 0);
    grid->addWidget(AddEdit(IDC_PASTEY), row, 1);
    grid->addWidget(AddStatic(IDC_UNIT2, QString()), row++, 2);

    QGroupBox* gridBox = AddGroup(IDC_GRID_GROUP, QString());
    auto* g = new QGridLayout(gridBox);
    g->addWidget(AddStatic(IDC_GRID_LABEL, QString()), 0, 0);
    g->addWidget(AddEdit(IDC_GRID), 0, 1);
    g->addWidget(AddStatic(IDC_UNIT3, QString()), 0, 2);
    g->addWidget(AddCheck(IDC_SHOWGRID, QString()), 1, 0, 1, 3);
    grid->addWidget(gridBox, row++, 0, 1, 3);

    auto* masks = new QHBoxLayout;
    masks->addWidget(AddButton(IDC_INMASK, QString()));
    masks->addWidget(AddButton(IDC_OUTMASK, QString()));
    grid->addLayout(masks, row++, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_MARKMUTEX, QString()), row++, 0, 1, 3);

    const struct { int group, edit, browse; } programs[] = {
        {IDC_START_GROUP, IDC_START, IDC_START_BROWSE},
        {IDC_EXIT_GROUP, IDC_EXIT, IDC_EXIT_BROWSE},
    };
    for (const auto& p : programs) {
        QGroupBox* box = AddGroup(p.group, QString());
        auto* h = new QHBoxLayout(box);
        h->addWidget(AddEdit(p.edit));
        h->addWidget(AddButton(p.browse, QStringLiteral(">>")));
        grid->addWidget(box, row++, 0, 1, 3);
    }

    QGroupBox* remote = AddGroup(IDC_REMOTE_GROUP, QString());
    auto* r = new QHBoxLayout(remote);
    r->addWidget(AddCheck(IDC_REMOTE, QString()));
    r->addWidget(AddStatic(IDC_IP_LABEL, QStringLiteral("IP:")));
    r->addWidget(AddEdit(IDC_IP));
    grid->addWidget(remote, row++, 0, 1, 3);
    // Remote marking is not offered: its controls carry the stored values through, unseen.
    remote->hide();

    HandleClick(IDC_REMOTE, [this] { OnRemoteMark(); });
    HandleClick(IDC_START_BROWSE, [this] { OnBrowseStartProgram(); });
    HandleClick(IDC_EXIT_BROWSE, [this] { OnBrowseExitProgram(); });
    HandleClick(IDC_INMASK, [this] { OnInputMask(); });
    HandleClick(IDC_OUTMASK, [this] { OnOutputMask(); });
}

bool CSysGeneralPage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_UNIT_LABEL, Str("UNIT_TYPE", "Unit type"));
    SetDlgItemText(IDC_PASTEX_LABEL, Str("PASTE_X  ", "Paste X"));
    SetDlgItemText(IDC_PASTEY_LABEL, Str("PASTE_Y  ", "Paste Y"));
    SetDlgItemText(IDC_GRID_GROUP, Str("GRID", "Grid"));
    SetDlgItemText(IDC_GRID_LABEL, Str("GRID_DIST", "Grid distance"));
    SetDlgItemText(IDC_SHOWGRID, Str("SHOW_GRID", "Show Grid"));
    SetDlgItemText(IDC_INMASK, Str("INPUTIOMASK", "Input IO mask"));
    SetDlgItemText(IDC_OUTMASK, Str("OUTPUTIOMASK", "Output IO mask"));
    SetDlgItemText(IDC_MARKMUTEX, Str("ENMARKMUTEX", "Enable Mark Mutex"));
    SetDlgItemText(IDC_START_GROUP, Str("EXESTART", "Execute when tolvex Starts "));
    SetDlgItemText(IDC_EXIT_GROUP, Str("EXEFINISH", "Execute when tolvex finish"));
    SetDlgItemText(IDC_REMOTE_GROUP, Str("REMOTE", "Remote"));
    SetDlgItemText(IDC_REMOTE, Str("ENREMOTE", "Enable remote mark"));
    if (!m_pCfg)
        return true;
    const CTolvexCfg& c = *m_pCfg;
    for (int id : {IDC_UNIT1, IDC_UNIT2, IDC_UNIT3})
        SetDlgItemText(id, SysUnitText(c.m_nUnitType));
    ResetContent(IDC_UNIT);
    AddString(IDC_UNIT, SysUnitText(0));
    AddString(IDC_UNIT, SysUnitText(1));
    SetCurSel(IDC_UNIT, c.m_nUnitType ? 1 : 0);
    ShowNumber(IDC_GRID, c.m_dGridDist, 2);
    ShowNumber(IDC_PASTEX, c.m_dPasteOffsetX, 4);
    ShowNumber(IDC_PASTEY, c.m_dPasteOffsetY, 4);
    SetCheck(IDC_SHOWGRID, c.m_bShowGrid ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_MARKMUTEX, c.m_bMarkMutex ? BST_CHECKED : BST_UNCHECKED);
    SetCheck(IDC_REMOTE, c.m_bRemoteMark ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_IP, c.m_strRemoteIP);
    EnableDlgItem(IDC_IP, c.m_bRemoteMark != 0);
    SetDlgItemText(IDC_START, c.m_strStartProgram);
    SetDlgItemText(IDC_EXIT, c.m_strExitProgram);
    return true;
}

void CSysGeneralPage::Apply()
{
    if (!m_pCfg)
        return;
    CTolvexCfg& c = *m_pCfg;
    c.m_nUnitType = GetCurSel(IDC_UNIT) != 0 ? 1 : 0;
    c.m_dGridDist = ReadNumber(IDC_GRID);
    c.m_dPasteOffsetX = ReadNumber(IDC_PASTEX);
    c.m_dPasteOffsetY = ReadNumber(IDC_PASTEY);
    c.m_bShowGrid = GetCheck(IDC_SHOWGRID) == BST_CHECKED;
    c.m_bMarkMutex = GetCheck(IDC_MARKMUTEX) == BST_CHECKED;
    c.m_bRemoteMark = GetCheck(IDC_REMOTE) == BST_CHECKED;
    if (const QString ip = GetDlgItemText(IDC_IP); !ip.isEmpty())
        c.m_strRemoteIP = ip.left(CTolvexCfg::MAX_TEXT_LEN);
    c.m_strStartProgram = GetDlgItemText(IDC_START).left(CTolvexCfg::MAX_TEXT_LEN);
    c.m_strExitProgram = GetDlgItemText(IDC_EXIT).left(CTolvexCfg::MAX_TEXT_LEN);
}

void CSysGeneralPage::OnRemoteMark()
{
    EnableDlgItem(IDC_IP, GetCheck(IDC_REMOTE) == BST_CHECKED);
}

void CSysGeneralPage::Browse(QString& stored, int editId)
{
    QString path;
    if (!gf_ChooseProgramFile(stored, path))
        return;
    stored = path.left(CTolvexCfg::MAX_TEXT_LEN);
    SetDlgItemText(editId, stored);
}

void CSysGeneralPage::OnBrowseStartProgram()
{
    if (m_pCfg)
        Browse(m_pCfg->m_strStartProgram, IDC_START);
}

void CSysGeneralPage::OnBrowseExitProgram()
{
    if (m_pCfg)
        Browse(m_pCfg->m_strExitProgram, IDC_EXIT);
}

void CSysGeneralPage::EditMask(quint16& mask, const QString& title)
{
    CDlgIOMask dlg(this);
    dlg.m_nMask = mask;
    dlg.m_strTitle = title;
    if (dlg.DoModal() == IDOK)
        mask = dlg.m_nMask;
}

void CSysGeneralPage::OnInputMask()
{
    if (m_pCfg)
        EditMask(m_pCfg->m_nInPortMask, Str("INPUTIOMASK", "Input IO mask"));
}

void CSysGeneralPage::OnOutputMask()
{
    if (m_pCfg)
        EditMask(m_pCfg->m_nOutPortMask, Str("OUTPUTIOMASK", "Output IO mask"));
}
