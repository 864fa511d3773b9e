#pragma once

// The ring dialog as the mark window on a board, run with a script in place of its event loop and
// then closed with Quit.

#include "platform/fennix/config/Registry.h"
#include "plugins/halotype/DlgHalotype.h"
#include "tests/support/UiScripts.h"

#include <functional>

// True when the dialog closed.
inline bool RunRingDialogScript(CZelDev* dev, const std::function<void(CDlgHalotype&)>& script)
{
    CDlgHalotype dlg;
    dlg.m_pDev = dev;
    gf_SetMarkWnd(&dlg);
    bool closed = false;
    QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
    ExpectModal<CDlgHalotype>([&](CDlgHalotype& d) {
        script(d);
        d.PressButton(IDOK);
    });
    dlg.DoModal();
    gf_SetMarkWnd(nullptr);
    return closed;
}
