#include "app/AppShellLink.h"

#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/TolvexDoc.h"
#include "platform/fennix/config/Registry.h"

#include <QStatusBar>

namespace {

CMainFrame* Frame()
{
    return qobject_cast<CMainFrame*>(gf_GetMainFrame());
}

// Registered at load time so that a view made without the whole program reaches the shell too.
struct Registration
{
    CAppShellLink link;
    Registration() { gf_SetShellLink(&link); }
    ~Registration()
    {
        if (gf_GetShellLink() == &link)
            gf_SetShellLink(nullptr);
    }
} s_registration;

} // namespace

void CAppShellLink::PostCommand(int id)
{
    CMenuRouter::PostCommand(id);
}

void CAppShellLink::SetDocumentModified()
{
    if (CMainFrame* frame = Frame(); frame && frame->GetDocument())
        frame->GetDocument()->SetModifiedFlag(true);
}

void CAppShellLink::SetPaneText(int pane, const QString& text)
{
    if (CMainFrame* frame = Frame())
        frame->SetPaneText(pane, text);
}

void CAppShellLink::ShowNote(const QString& text)
{
    CMainFrame* frame = Frame();
    if (!frame)
        return;
    if (text.isEmpty())
        frame->statusBar()->clearMessage();
    else
        frame->statusBar()->showMessage(text, NOTE_MS);
}
