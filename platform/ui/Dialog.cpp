#include "platform/ui/Dialog.h"

#include "platform/ui/ModalScope.h"
#include "platform/ui/UiScript.h"

#include <QKeyEvent>
#include <QPushButton>

CDialog::CDialog(int idd, QWidget* parent) : QDialog(parent), CCtrlHost(this, idd)
{
}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    m_bEnded = false;
    m_nResult = IDCANCEL;
    CreateWindow();

    int result = IDCANCEL;
    if (m_bEnded) {
        result = m_nResult; // ended by OnInitDialog already
    } else {
        CModalScope modal;
        if (!CUiScript::RunModal(this, IDCANCEL, &result))
            result = exec();
    }
    DestroyWindow();
    return result;
}

bool CDialog::Create(QWidget* parent, bool child)
{
    if (IsCreated())
        return false;
    setParent(parent, child ? Qt::Widget : Qt::Dialog);
    m_bEnded = false;
    CreateWindow();
    return true;
}

void CDialog::EndDialog(int result)
{
    m_bEnded = true;
    m_nResult = result;
    done(result);
}

void CDialog::accept()
{
    SendCommand(IDOK);
}

void CDialog::reject()
{
    SendCommand(IDCANCEL);
}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::OnCommand(int id, int code)
{
    if (CCtrlHost::OnCommand(id, code))
        return true;
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // A key a control left over: the focused push button, else OK unless its button is disabled.
        const int focusId = qobject_cast<QPushButton*>(focusWidget()) ? GetDlgCtrlID(focusWidget()) : 0;
        if (focusId != 0)
            PressButton(focusId);
        else if (!GetDlgItem(IDOK) || IsDlgItemEnabled(IDOK))
            SendCommand(IDOK);
        return;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        SendCommand(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(event);
}
