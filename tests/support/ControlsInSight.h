#pragma once

// Whether an operator can see every control of a window, for the tests of window and panel sizes.

#include <QString>

class QWidget;

// Why some shown control under top cannot be seen whole; empty when every one can. A control
// must lie inside its parent (and so inside every window part above it), except the content of a
// scroll area, which may reach past the visible part as far as the area can scroll. A line edit
// must have the room for its whole text. Popups and the scroll bars of lists are their own.
QString ControlsOutOfSight(const QWidget& top);
