#pragma once

// An edit that reports a changed value once: when it loses the focus, or on command
// ID_NOTIFY_CHANGE, while its text changed since it got the focus. Enter gives the focus to the
// active view (and so reports), and goes no further.
//
// Kept whole although no window of the program uses it.

#include <QLineEdit>

class CNotifyEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The message its parent receives (WM_USER + 1000), with the edit's address.
    static constexpr int WM_NOTIFYEDIT_CHANGED = 2024;
    static constexpr int ID_NOTIFY_CHANGE = 32808;

    explicit CNotifyEdit(QWidget* parent = nullptr);

    // The command ID_NOTIFY_CHANGE reports a pending change; other ids are not the edit's.
    bool OnCmdMsg(int id);
    bool IsChanged() const { return m_bChanged; }

signals:
    // WM_NOTIFYEDIT_CHANGED to the parent.
    void ValueChanged(CNotifyEdit* edit);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Report();

    bool m_bChanged = false;
};
