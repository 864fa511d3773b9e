#pragma once

#include "core/ShellLink.h"

// The shell's side of the link the subsystems use: menu commands go through the frame's router
// (or straight to the view when there is no frame), the document and the status panes are the
// frame's. One instance registers itself when the program's library is loaded.
class CAppShellLink : public CShellLink
{
public:
    void PostCommand(int id) override;
    void SetDocumentModified() override;
    void SetPaneText(int pane, const QString& text) override;
};
