#pragma once

// The status bar as the command manager sees it: numbered panes of text (STATUS_PANE_* in
// CmdDefs.h). The main frame implements it over its own status bar.

#include <QString>

class CStatusWnd
{
public:
    virtual ~CStatusWnd() = default;
    virtual void SetPaneText(int pane, const QString& text) = 0;
};
