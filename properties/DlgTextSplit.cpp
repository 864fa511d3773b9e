#include "properties/DlgTextSplit.h"

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/config/Language.h"
#include "platform/ui/DataExchange.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"
#include "properties/DlgTextSplitParam.h"
#include "properties/SuperTextElements.h"

#include <QGridLayout>

#include <memory>

CDlgTextSplit::CDlgTextSplit(QWidget* parent) : CDialog(IDD, parent)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(AddCheck(IDC_SPLIT, QString()), 0, 0, 1, 3);
    grid->addWidget(AddCheck(IDC_MARKSELF, QString()), 1, 0, 1, 3);
    grid->addWidget(AddList(IDC_LIST), 2, 0, 4, 2);
    grid->addWidget(AddButton(IDC_ADD, QString()), 2, 2);
    grid->addWidget(AddButton(IDC_DELETE, QString()), 3, 2);
    grid->addWidget(AddButton(IDC_MODIFY, QString()), 4, 2);
    grid->addWidget(AddCheck(IDC_FIXEDWIDTH, QString()), 6, 0);
    grid->addWidget(AddEdit(IDC_WIDTH), 6, 1);
    grid->addWidget(AddStatic(IDC_LMM, QStringLiteral("mm")), 6, 2);
    grid->addLayout(AddOkCancelRow(QString(), QString()), 7, 0, 1, 3);
    HandleClick(IDC_SPLIT, [this] { EnableList(); });
    HandleClick(IDC_ADD, [this] { OnAdd(); });
    HandleClick(IDC_DELETE, [this] { OnDelete(); });
    HandleClick(IDC_MODIFY, [this] { OnModify(); });
    HandleControl(IDC_LIST, LBN_DBLCLK, [this] { OnModify(); });
}

QString CDlgTextSplit::LineOf(const CTextSplitElement& e)
{
    if (e.m_nType != 1)
        return QStringLiteral("UNKNOW");
    return QStringLiteral("POS=%1 LEN=%2 NAME=%3").arg(e.m_nPos + 1).arg(e.m_nLen).arg(e.m_strName);
}

QString CDlgTextSplit::FreeName(const CEntSuperText& ent)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("TEXT%1").arg(n);
        bool taken = false;
        for (const CTextSplitElement& e : ent.m_splits)
            taken = taken || e.m_strName == name;
        if (!taken)
            return name;
    }
}

CEntSuperText* CDlgTextSplit::EditInDocument(CEntSuperText* text, QWidget* parent)
{
    CFennix* dm = gf_GetFennix();
    if (!dm || !text)
        return text;
    std::unique_ptr<CEntSuperText> copy(static_cast<CEntSuperText*>(text->GetTreeCopy()));
    CDlgTextSplit dlg(parent);
    dlg.m_pEnt = copy.get();
    if (dlg.DoModal() != IDOK)
        return text;
    copy->m_bVarElements = 1;
    return CSuperTextElements::Commit(text, std::move(copy));
}

bool CDlgTextSplit::OnInitDialog()
{
    SetWindowText(gf_Str("ADVANCE", "Advance"));
    SetDlgItemText(IDC_SPLIT, gf_Str("ENSPLITSTRTOCHANGETEXT", "Enable split string to change other text entity"));
    SetDlgItemText(IDC_MARKSELF, gf_Str("MARKSELF", "Mark Self"));
    SetDlgItemText(IDC_FIXEDWIDTH, gf_Str("ENVARTEXTFIXWID", "Enable Fixed Width"));
    SetDlgItemText(IDC_ADD, gf_Str("ADD", "Add"));
    SetDlgItemText(IDC_DELETE, gf_Str("DELETE", "Delete"));
    SetDlgItemText(IDC_MODIFY, gf_Str("MODIFY", "Modify"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    ResetContent(IDC_LIST);
    if (m_pEnt) {
        m_bSplit = m_pEnt->m_bSplit;
        m_bMarkSelf = m_pEnt->m_bMarkSelf;
        m_bFixedWidth = m_pEnt->m_bFixedWidth;
        m_dFixedWidth = m_pEnt->m_dFixedWidth;
        for (const CTextSplitElement& e : m_pEnt->m_splits)
            AddString(IDC_LIST, LineOf(e));
    }
    CDialog::OnInitDialog();
    EnableList();
    return true;
}

void CDlgTextSplit::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SPLIT, m_bSplit);
    DDX_Check(pDX, IDC_MARKSELF, m_bMarkSelf);
    DDX_Check(pDX, IDC_FIXEDWIDTH, m_bFixedWidth);
    DDX_Length(pDX, IDC_WIDTH, m_dFixedWidth);
}

void CDlgTextSplit::EnableList()
{
    const bool on = GetCheck(IDC_SPLIT) == BST_CHECKED;
    for (int id : {IDC_ADD, IDC_DELETE, IDC_MODIFY, IDC_LIST, IDC_MARKSELF})
        EnableDlgItem(id, on);
}

void CDlgTextSplit::OnAdd()
{
    if (!m_pEnt)
        return;
    CDlgTextSplitParam dlg(this);
    dlg.m_strName = FreeName(*m_pEnt);
    if (dlg.DoModal() != IDOK)
        return;
    CTextSplitElement e;
    e.m_nPos = dlg.m_nFirst - 1;
    e.m_nLen = dlg.m_nCount;
    e.m_strName = dlg.m_strName;
    e.m_nFlags = dlg.m_bAddChar ? TEXTSPLIT_ADDCHAR : 0;
    m_pEnt->m_splits.push_back(e);
    AddString(IDC_LIST, LineOf(e));
}

void CDlgTextSplit::OnDelete()
{
    const int sel = GetCurSel(IDC_LIST);
    if (!m_pEnt || sel < 0 || sel >= int(m_pEnt->m_splits.size()))
        return;
    m_pEnt->m_splits.erase(m_pEnt->m_splits.begin() + sel);
    DeleteString(IDC_LIST, sel);
}

void CDlgTextSplit::OnModify()
{
    const int sel = GetCurSel(IDC_LIST);
    if (!m_pEnt || sel < 0 || sel >= int(m_pEnt->m_splits.size()))
        return;
    CTextSplitElement& e = m_pEnt->m_splits[size_t(sel)];
    CDlgTextSplitParam dlg(this);
    dlg.m_nFirst = e.m_nPos + 1;
    dlg.m_nCount = e.m_nLen;
    dlg.m_strName = e.m_strName;
    dlg.m_bAddChar = (e.m_nFlags & TEXTSPLIT_ADDCHAR) ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    e.m_nPos = dlg.m_nFirst - 1;
    e.m_nLen = dlg.m_nCount;
    e.m_strName = dlg.m_strName;
    e.m_nFlags = quint16(dlg.m_bAddChar ? (e.m_nFlags | TEXTSPLIT_ADDCHAR) : (e.m_nFlags & ~TEXTSPLIT_ADDCHAR));
    DeleteString(IDC_LIST, sel);
    InsertString(IDC_LIST, sel, LineOf(e));
    SetCurSel(IDC_LIST, sel);
}

void CDlgTextSplit::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_pEnt) {
        m_pEnt->m_bSplit = m_bSplit;
        m_pEnt->m_bMarkSelf = m_bMarkSelf;
        m_pEnt->m_bFixedWidth = m_bFixedWidth;
        m_pEnt->m_dFixedWidth = m_dFixedWidth;
    }
    EndDialog(IDOK);
}
