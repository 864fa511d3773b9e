#pragma once

// Enabling a window's child windows as a whole.

class QWidget;

// Enables or disables every child window of wnd: its direct child widgets that are not windows
// of their own. The parts Qt builds into a widget itself (a dock widget's title buttons, a scroll
// area's viewport, whose object names begin with "qt_") are its frame, not child windows, and
// are left as they are. A disabled child disables what lies inside it; grandchildren keep their
// own state, so enabling the children again restores what they were. Null does nothing.
void gf_EnableAllChildWnd(QWidget* wnd, bool enable);
