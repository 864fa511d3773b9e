#pragma once

// The base of the element editors: a borderless child dialog holding one element of its kind
// (ElemEditor.h gives the protocol). Enter and Escape inside an editor do nothing, so they never
// close it; the element dialog around it decides.

#include "platform/fennix/text/VarText.h"
#include "platform/ui/Dialog.h"

class CDlgElemBase : public CDialog
{
    Q_OBJECT
public:
    using CDialog::CDialog;
    virtual CTextElement& GetElement() = 0;
    // Controls into the element; false after the editor's own message when a value is refused.
    virtual bool SaveToElement() = 0;

protected:
    void OnOK() override {}
    void OnCancel() override {}
};

// The open-file dialog of the editors' ">>" buttons (scripted in tests like any modal dialog):
// path is the initial name and, after OK, the chosen full path. False on Cancel.
bool gf_ChooseElemFile(QWidget* parent, const QString& filter, const QString& defExt, QString& path);
