#include "marking/DlgMarkParamLib.h"

#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/drawing/MarkParamLib.h"
#include "platform/fennix/config/Registry.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString DEFAULT_SET = QStringLiteral("Default");
int g_nSortByName = 0;

// Makes a window the active one and gives the old one back when it ends.
class CActiveWndScope
{
public:
    explicit CActiveWndScope(QWidget* wnd) : m_pOld(gf_GetActiveWnd()) { gf_SetActiveWnd(wnd); }
    ~CActiveWndScope() { gf_SetActiveWnd(m_pOld); }
    CActiveWndScope(const CActiveWndScope&) = delete;
    CActiveWndScope& operator=(const CActiveWndScope&) = delete;

private:
    QWidget* m_pOld;
};

} // namespace

bool IsStringGreater(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseSensitive) > 0;
}

int CDlgMarkParamLib::GetSortByName()
{
    return g_nSortByName;
}

void CDlgMarkParamLib::SetSortByName(int sort)
{
    g_nSortByName = sort ? 1 : 0;
}

CDlgMarkParamLib::CDlgMarkParamLib(QWidget* parent) : CDialog(IDD, parent)
{
    auto* box = new QHBoxLayout(this);
    QGroupBox* group = AddGroup(IDC_GROUP, QString());
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(AddList(IDC_LIST));
    gl->addWidget(AddCheck(IDC_SORT, QString()));
    box->addWidget(group, 1);
    auto* buttons = new QVBoxLayout;
    for (int id : {IDOK, IDCANCEL, int(IDC_SAVEAS), int(IDC_DELETE), int(IDC_APPLYDEF)}) {
        QPushButton* b = AddButton(id, QString());
        if (id != IDOK)
            b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    box->addLayout(buttons);

    HandleClick(IDC_SORT, [this] { OnSort(); });
    HandleClick(IDC_SAVEAS, [this] { OnSaveCurrent(); });
    HandleClick(IDC_DELETE, [this] { OnDelete(); });
    HandleClick(IDC_APPLYDEF, [this] { OnApplyToDefault(); });
    HandleControl(IDC_LIST, LBN_DBLCLK, [this] { OnOK(); });
}

bool CDlgMarkParamLib::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str("SELPARAMFROMLIB", "Select param from library"));
    SetDlgItemText(IDC_APPLYDEF, gf_Str("APPLYDEF", "Apply to &default"));
    SetDlgItemText(IDC_SAVEAS, gf_Str("CURPARAMSAVEAS", "Curr param Save As"));
    SetDlgItemText(IDC_DELETE, gf_Str("DELETESELPARAM", "Delete select param"));
    SetDlgItemText(IDC_GROUP, gf_Str("PARAMLIB", "Param library"));
    SetDlgItemText(IDOK, gf_Str("IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, gf_Str("IDCANCEL", "&Cancel"));
    SetDlgItemText(IDC_SORT, gf_Str("SORTBYNAME", "Sort by name"));
    SetCheck(IDC_SORT, g_nSortByName ? BST_CHECKED : BST_UNCHECKED);
    FillList();
    return true;
}

void CDlgMarkParamLib::FillList()
{
    ResetContent(IDC_LIST);
    const CMarkParamLib* lib = gf_GetParamLib();
    QStringList names;
    for (int i = 0; lib && i < lib->GetParamNum(); ++i)
        names << lib->GetParam(i)->m_strName;
    if (g_nSortByName)
        for (int i = 0; i < names.size(); ++i)
            for (int j = i + 1; j < names.size(); ++j)
                if (IsStringGreater(names[i], names[j]))
                    names.swapItemsAt(i, j);
    for (const QString& n : names)
        AddString(IDC_LIST, n);
}

QString CDlgMarkParamLib::SelectedName() const
{
    const int sel = GetCurSel(IDC_LIST);
    return sel < 0 ? QString() : GetItemText(IDC_LIST, sel);
}

void CDlgMarkParamLib::OnSort()
{
    g_nSortByName = GetCheck(IDC_SORT) == BST_CHECKED ? 1 : 0;
    FillList();
}

void CDlgMarkParamLib::OnOK()
{
    if (GetCurSel(IDC_LIST) < 0) {
        MessageBox(gf_Str("PLSSELPARAM", "Please select a param name?"));
        return;
    }
    const CMarkParamLib* lib = gf_GetParamLib();
    const MarkParam* found = lib ? lib->FindParam(SelectedName()) : nullptr;
    if (!found)
        return;
    m_param = *found;
    EndDialog(IDOK);
}

void CDlgMarkParamLib::OnSaveCurrent()
{
    CMarkParamLib* lib = gf_GetParamLib();
    if (!lib)
        return;
    CActiveWndScope active(this);
    QString name = m_param.m_strName;
    if (gf_DlgInputOne(name, gf_Str("INPUTPARAMNAME", "Input param name"), QString(), QString())
        != IDOK)
        return;
    if (name.isEmpty()) {
        MessageBox(gf_Str("PARAMNAMENONULL", "Param name can not be null"));
        return;
    }
    name = MarkParam::CutName(name);
    MarkParam* stored = lib->FindParam(name);
    if (stored
        && MessageBox(gf_Str("PARAMNAMEEXIST", "Param name already exist! Overwrite it ?"),
                      QString(), MB_OKCANCEL)
               != IDOK)
        return;
    m_param.m_strName = name;
    if (stored) {
        *stored = m_param;
    } else {
        auto added = std::make_unique<MarkParam>(m_param);
        lib->AddMarkParam(added.release());
    }
    SaveLib();
    FillList();
}

void CDlgMarkParamLib::OnDelete()
{
    if (GetCurSel(IDC_LIST) < 0) {
        MessageBox(gf_Str("PLSSELPARAM", "Please select a param name?"));
        return;
    }
    CMarkParamLib* lib = gf_GetParamLib();
    const QString name = SelectedName();
    if (!lib || !lib->FindParam(name) || name == DEFAULT_SET)
        return;
    if (MessageBox(gf_Str("REALYDELPARAM", "Are you sure delete current param?"), QString(),
                   MB_OKCANCEL)
        != IDOK)
        return;
    lib->DeleteParam(name);
    SaveLib();
    FillList();
}

void CDlgMarkParamLib::OnApplyToDefault()
{
    if (MessageBox(gf_Str("REALYAPPDEF", "Are you sure apply current param to default param?"),
                   QString(), MB_OKCANCEL)
        != IDOK)
        return;
    CMarkParamLib* lib = gf_GetParamLib();
    MarkParam* def = lib ? lib->FindParam(DEFAULT_SET) : nullptr;
    if (!def)
        return;
    *def = m_param;
    def->m_strName = DEFAULT_SET;
    SaveLib();
}

void CDlgMarkParamLib::SaveLib()
{
    const QString path = gf_GetParamLibFileName();
    if (!gf_GetParamLib()->SaveParamLib(path))
        MessageBox(gf_Str("SAVEPARAMLIBFAIL", "Can not save the param library:") + "\n"
                   + QDir::toNativeSeparators(path));
}
