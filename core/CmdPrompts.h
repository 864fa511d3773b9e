#pragma once

#include <QString>

// The status-bar prompts and tooltips of the menus, toolbars and navigation panels, in the current
// language. A prompt text is the status prompt, a line feed and the tooltip. The frame shows them;
// the panels of every subsystem take their tooltips from here.
class CCmdPrompts
{
public:
    // Empty when the id has none. GetPanelPrompt knows the panels' controls, the align commands
    // and Offset; false (text emptied) for any other id.
    static QString GetCommandPrompt(unsigned id);
    static bool GetPanelPrompt(unsigned id, QString& text);
    // The part before the first line feed, and the part after it up to a second one (empty
    // without a line feed), cut to TOOLTIP_MAX_CHARS without splitting a character.
    static QString GetPromptPart(const QString& text);
    static QString GetToolTipPart(const QString& text);
    static constexpr int TOOLTIP_MAX_CHARS = 49;
};
