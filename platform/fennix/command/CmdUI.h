#pragma once

// The update-handler object: asked for one menu item, toolbar button or panel button, a handler
// sets its enabled state, its check mark and its text. The base only records what was set; a
// window's update pass derives from it (or reads it back) to apply the result to its item.

#include <QString>

class CCmdUI
{
public:
    explicit CCmdUI(int id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool bOn = true) { m_bEnabled = bOn; m_bEnableSet = true; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; m_bCheckSet = true; }
    virtual void SetText(const QString& text) { m_strText = text; m_bTextSet = true; }

    // The id of the item being updated.
    int m_nID;

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    QString GetText() const { return m_strText; }
    // Whether a handler set the value at all (an untouched item keeps its state).
    bool IsEnableSet() const { return m_bEnableSet; }
    bool IsCheckSet() const { return m_bCheckSet; }
    bool IsTextSet() const { return m_bTextSet; }

private:
    bool m_bEnabled = true;
    int m_nCheck = 0;
    QString m_strText;
    bool m_bEnableSet = false;
    bool m_bCheckSet = false;
    bool m_bTextSet = false;
};
