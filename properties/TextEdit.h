#pragma once

// The multi-line text edit of the text-with-elements page (control 1430): a plain-text edit
// whose double click opens the larger text dialog (CDlgEditText) on its text instead of
// selecting a word. After OK the edit takes the dialog's text (also when unchanged) and, when a
// page has claimed it (SetNotifyWnd), emits textEditApply before the handler returns, so the page
// has applied by then. Cancel changes nothing. A disabled edit gets no double click.

#include <QPlainTextEdit>

class CTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CTextEdit(QWidget* parent = nullptr);

    void SetNotifyWnd(QObject* notify) { m_pNotifyWnd = notify; }
    QObject* GetNotifyWnd() const { return m_pNotifyWnd; }

    // The double click's work: runs the dialog and applies its result.
    void OnLButtonDblClk();

signals:
    // The page applies (the message WM_TEXTEDIT_APPLY, 0x559).
    void textEditApply();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QObject* m_pNotifyWnd = nullptr;
};
