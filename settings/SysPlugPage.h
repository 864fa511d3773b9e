#pragma once

// Plug-in page: the plug-in manager's records with their state and version. The operator toggles
// a row's state (double click or Space); OK writes the states into the manager's records, to be
// honoured at the next start. Each row keeps its own flag, whatever language the texts are in.

#include "settings/SysPage.h"

#include "platform/fennix/command/PlugMgr.h"

#include <vector>

class QTreeWidget;

class CSysPlugPage : public CSysPage
{
public:
    enum { IDD = 2019, IDC_LIST = 1394, IDC_NOTE = 1395 };
    CSysPlugPage();
    void Apply() override;

    // Toggles the selected row; nothing without a selection.
    void OnToggleState();
    QTreeWidget* GetList() const { return m_pList; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    bool PreTranslateMessage(int id, QKeyEvent* key) override;

private:
    void ShowState(int row);

    QTreeWidget* m_pList = nullptr;
    std::vector<PlugRecord> m_records;
    std::vector<int> m_enabled;   // per row: 1 usable
};
