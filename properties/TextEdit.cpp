#include "properties/TextEdit.h"

#include "properties/DlgEditText.h"

#include <QMouseEvent>

CTextEdit::CTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void CTextEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Replaces the word selection of a double click.
    event->accept();
    OnLButtonDblClk();
}

void CTextEdit::OnLButtonDblClk()
{
    CDlgEditText dlg(this);
    dlg.m_strText = toPlainText();
    if (dlg.DoModal() != IDOK)
        return;
    setPlainText(dlg.m_strText);
    if (m_pNotifyWnd)
        emit textEditApply();
}
