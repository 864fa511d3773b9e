#include "settings/SysPlugPage.h"

#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

CSysPlugPage::CSysPlugPage() : CSysPage(IDD)
{
    auto* v = new QVBoxLayout(this);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSortingEnabled(false);
    m_pList->setColumnCount(3);
    Bind(IDC_LIST, m_pList);
    v->addWidget(m_pList);
    v->addWidget(AddStatic(IDC_NOTE, QString()));
    QObject::connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnToggleState(); });
}

bool CSysPlugPage::OnInitDialog()
{
    CSysPage::OnInitDialog();
    SetDlgItemText(IDC_NOTE, gf_Str(QStringLiteral("NEXTVALID"), QStringLiteral("The change will be valid at next start")));
    m_pList->clear();
    m_pList->setHeaderLabels({gf_Str(QStringLiteral("PLUGFILENAME"), QStringLiteral("Plug file name")),
                              gf_Str(QStringLiteral("PLUGSTATE"), QStringLiteral("Plug state")),
                              gf_Str(QStringLiteral("PLUGVER"), QStringLiteral("Plug version"))});
    const int w = std::max(m_pList->width(), 400);
    m_pList->setColumnWidth(0, w * 10 / 20);
    m_pList->setColumnWidth(1, w * 5 / 20);
    m_pList->setColumnWidth(2, w * 5 / 20);
    m_records.clear();
    m_enabled.clear();
    const CPlugMgr* mgr = gf_GetPlugMgr();
    const int n = mgr ? mgr->GetPlugCount() : 0;
    for (int i = 0; i < n; ++i) {
        const PlugRecord& r = *mgr->GetRecord(i);
        m_records.push_back(r);
        m_enabled.push_back(r.m_bEnabled == 1 ? 1 : 0);
        int major = 0, minor = 0, build = 0;
        SplitSoftVersion(r.m_nVersion, major, minor, build);
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, r.m_strFileName);
        item->setText(2, QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build));
        ShowState(i);
    }
    return true;
}

void CSysPlugPage::ShowState(int row)
{
    if (QTreeWidgetItem* item = m_pList->topLevelItem(row))
        item->setText(1, m_enabled[row] ? gf_Str(QStringLiteral("ENABLEUSE"), QStringLiteral("Useable"))
                                         : gf_Str(QStringLiteral("DISABLEUSE"), QStringLiteral("Un-useable")));
}

void CSysPlugPage::OnToggleState()
{
    const QList<QTreeWidgetItem*> sel = m_pList->selectedItems();
    if (sel.isEmpty())
        return;
    const int row = m_pList->indexOfTopLevelItem(sel.first());
    if (row < 0 || row >= int(m_enabled.size()))
        return;
    m_enabled[row] = !m_enabled[row];
    ShowState(row);
}

bool CSysPlugPage::PreTranslateMessage(int id, QKeyEvent* key)
{
    if (id == IDC_LIST && key->type() == QEvent::KeyPress && key->key() == Qt::Key_Space) {
        OnToggleState();
        return true;
    }
    return CSysPage::PreTranslateMessage(id, key);
}

void CSysPlugPage::Apply()
{
    CPlugMgr* mgr = gf_GetPlugMgr();
    if (!mgr)
        return;
    for (int i = 0; i < int(m_enabled.size()); ++i)
        if (PlugRecord* r = mgr->GetRecord(i))
            r->m_bEnabled = m_enabled[i];
}

void CSysPlugPage::OnDestroy()
{
    m_records.clear();
    m_enabled.clear();
}
