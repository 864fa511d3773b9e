#pragma once

#include "platform/fennix/command/StatusWnd.h"

// What a subsystem may ask of the shell without knowing it: run a menu command, flag the active
// document modified, write a status pane or a note on the status bar. The shell registers one
// link for the whole program; without one (a bare view in a test) the calls do nothing.
class CShellLink : public CStatusWnd
{
public:
    // Runs the menu command id after the current event, as if the operator had chosen it.
    virtual void PostCommand(int id) = 0;
    // Flags the active document modified, so closing it asks to save.
    virtual void SetDocumentModified() = 0;
    // A note on the status bar that the tools' prompts do not cover, for a while; empty takes
    // it away. Without a status bar of its own: the message pane.
    virtual void ShowNote(const QString& text) { SetPaneText(0, text); }
};

void gf_SetShellLink(CShellLink* link);
CShellLink* gf_GetShellLink();

// Shortcuts that do nothing when no shell is registered.
void gf_PostCommand(int id);
void gf_SetDocumentModified();
