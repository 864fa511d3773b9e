#pragma once

// A page of the system-parameter dialog: a child dialog that edits the configuration record its
// owner hands it. Enter and Escape inside a page never end it; Apply writes the controls into the
// record and is called only by the owner's OK.

#include "platform/ui/Dialog.h"

class CTolvexCfg;

class CSysPage : public CDialog
{
public:
    explicit CSysPage(int idd) : CDialog(idd, nullptr) {}

    CTolvexCfg* m_pCfg = nullptr;   // not owned; set before the page window is created

    virtual void Apply() = 0;
    // Asked before any page applies; false keeps the dialog open on this page.
    virtual bool CanApply() { return true; }

protected:
    void OnOK() override {}
    void OnCancel() override {}

    // A number shown with a fixed count of decimals. Reading it back gives the exact value while
    // its text is the one shown, so a value the operator left alone is not rounded to the display
    // (in inches it would drift on every OK); a typed number is read as typed.
    void ShowNumber(int id, double value, int decimals);
    double ReadNumber(int id) const;
};

// The unit name of a unit flag, as the pages show it.
QString SysUnitText(int unitFlag);
// The C library's whole-number reading: leading blanks and a sign, digits up to the first other
// character, 0 when there are none (clamped to the int range).
int SysAtoi(const QString& text);
