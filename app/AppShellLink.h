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
    // Over the message pane for NOTE_MS, as a message of the frame's status bar.
    void ShowNote(const QString& text) override;
    static constexpr int NOTE_MS = 30000;
};
