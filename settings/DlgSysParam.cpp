#include "settings/DlgSysParam.h"

#include "settings/SysAutoSavePage.h"
#include "settings/SysColorPage.h"
#include "settings/SysGeneralPage.h"
#include "settings/SysLanguagePage.h"
#include "settings/SysMoveRotatePage.h"
#include "settings/SysPlugPage.h"
#include "settings/SysUserPage.h"
#include "settings/SysWorkSpacePage.h"

#include "platform/fennix/config/Language.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

const std::array<int, CDlgSysParam::PAGE_COUNT> CDlgSysParam::APPLY_ORDER = {
    PAGE_WORKSPACE, PAGE_COLOR, PAGE_MOVEROTATE, PAGE_PLUG, PAGE_AUTOSAVE, PAGE_GENERAL, PAGE_LANGUAGE, PAGE_USER,
};

CDlgSysParam::CDlgSysParam(QWidget* parent) : CDialog(IDD, parent)
{
    setWindowTitle(QStringLiteral("system parameter"));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    m_pTree = new CSysParamTree(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(false);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    Bind(IDC_TREE, m_pTree);
    m_pFrame = new QStackedWidget(this);
    Bind(IDC_FRAME, m_pFrame);
    h->addWidget(m_pTree, 1);
    h->addWidget(m_pFrame, 3);
    v->addLayout(h);
    v->addLayout(AddOkCancelRow(QStringLiteral("&Ok"), QStringLiteral("&Cancel")));
    m_pages[PAGE_GENERAL] = std::make_unique<CSysGeneralPage>();
    m_pages[PAGE_COLOR] = std::make_unique<CSysColorPage>();
    m_pages[PAGE_WORKSPACE] = std::make_unique<CSysWorkSpacePage>();
    m_pages[PAGE_AUTOSAVE] = std::make_unique<CSysAutoSavePage>();
    m_pages[PAGE_MOVEROTATE] = std::make_unique<CSysMoveRotatePage>();
    m_pages[PAGE_PLUG] = std::make_unique<CSysPlugPage>();
    m_pages[PAGE_USER] = std::make_unique<CSysUserPage>();
    m_pages[PAGE_LANGUAGE] = std::make_unique<CSysLanguagePage>();
    QObject::connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
}

CDlgSysParam::~CDlgSysParam()
{
    // The pages belong to m_pages, not to the frame that shows them.
    for (auto& p : m_pages)
        if (p)
            p->setParent(nullptr);
}

CSysPage* CDlgSysParam::GetPage(int page) const
{
    return page >= 0 && page < PAGE_COUNT ? m_pages[page].get() : nullptr;
}

void CDlgSysParam::SetPage(int page, std::unique_ptr<CSysPage> replacement)
{
    if (page >= 0 && page < PAGE_COUNT && replacement && !IsCreated())
        m_pages[page] = std::move(replacement);
}

int CDlgSysParam::GetShownPage() const
{
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (m_pages[i]->IsCreated() && m_pFrame->currentWidget() == m_pages[i].get())
            return i;
    return -1;
}

bool CDlgSysParam::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(gf_Str(QStringLiteral("SYSTEMPARAM"), QStringLiteral("System parameter")));
    const struct { const char* key; const char* english; } entries[PAGE_COUNT] = {
        {"GENERAL", "General"}, {"COLOR", "Color"}, {"WORKSPACE", "WorkSpace"}, {"AUTOSAVE", "AutoSave"},
        {"MOVEROTATE", "Move rotate"}, {"PLUGMGR", "Plug manager"}, {"USERMGR", "User manager"}, {nullptr, "Language"},
    };
    m_pTree->clear();
    for (int i = 0; i < PAGE_COUNT; ++i) {
        // "Language" reads the same in every language, so that it can always be found.
        const QString text = entries[i].key ? gf_Str(QLatin1String(entries[i].key), QLatin1String(entries[i].english))
                                            : QLatin1String(entries[i].english);
        m_items[i] = new QTreeWidgetItem(m_pTree, {text});
    }
    for (auto& p : m_pages) {
        p->m_pCfg = m_pCfg;
        p->Create(m_pFrame, true);
        m_pFrame->addWidget(p.get());
    }
    m_pFrame->setCurrentWidget(m_pages[PAGE_GENERAL].get());
    m_pTree->clearSelection();
    SetDlgItemText(IDOK, gf_Str(QStringLiteral("IDOK"), QStringLiteral("&Ok")));
    SetDlgItemText(IDCANCEL, gf_Str(QStringLiteral("IDCANCEL"), QStringLiteral("&Cancel")));
    return true;
}

void CDlgSysParam::OnSelChanged()
{
    const QList<QTreeWidgetItem*> sel = m_pTree->selectedItems();
    if (sel.isEmpty())
        return;
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (m_items[i] == sel.first()) {
            m_pFrame->setCurrentWidget(m_pages[i].get());
            return;
        }
}

void CDlgSysParam::OnOK()
{
    for (int page : APPLY_ORDER)
        if (!m_pages[page]->CanApply()) {
            m_pTree->setCurrentItem(m_items[page]);
            return;
        }
    for (int page : APPLY_ORDER)
        m_pages[page]->Apply();
    EndDialog(IDOK);
}

void CDlgSysParam::OnCancel()
{
    EndDialog(IDCANCEL);
}
