#pragma once

// The system-parameter dialog: a tree of eight entries and one page per entry, shown one at a
// time (General at first, with no entry highlighted). The caller sets m_pCfg to a copy of the
// configuration record; OK applies every page into it (order in APPLY_ORDER) and ends with IDOK;
// Cancel applies nothing. Users changed on the user page are already saved either way.

#include "settings/SysPage.h"

#include <array>
#include <memory>

class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
using CSysParamTree = QTreeWidget;

class CDlgSysParam : public CDialog
{
public:
    enum { IDD = 2015, IDC_TREE = 1357, IDC_FRAME = 1375 };
    // Pages in tree order.
    enum Page { PAGE_GENERAL, PAGE_COLOR, PAGE_WORKSPACE, PAGE_AUTOSAVE, PAGE_MOVEROTATE, PAGE_PLUG,
                PAGE_USER, PAGE_LANGUAGE, PAGE_COUNT };
    static const std::array<int, PAGE_COUNT> APPLY_ORDER;

    explicit CDlgSysParam(QWidget* parent = nullptr);
    ~CDlgSysParam() override;

    CTolvexCfg* m_pCfg = nullptr;   // not owned

    CSysPage* GetPage(int page) const;
    // Puts another page in a slot before the dialog runs (a stand-in that records its Apply).
    void SetPage(int page, std::unique_ptr<CSysPage> replacement);
    QTreeWidgetItem* GetItem(int page) const { return m_items[page]; }
    // The page shown now, or -1.
    int GetShownPage() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnSelChanged();

    CSysParamTree* m_pTree = nullptr;
    QStackedWidget* m_pFrame = nullptr;
    std::array<QTreeWidgetItem*, PAGE_COUNT> m_items{};
    std::array<std::unique_ptr<CSysPage>, PAGE_COUNT> m_pages;
};
