#pragma once

// Our own pictures for the icon buttons of the hatch and spiral pages, by the icon ids of their
// control tables. A button keeps the id it shows in its "iconId" property.

class QPushButton;

void gf_SetFillIcon(QPushButton* button, int iconId);
int gf_GetFillIcon(const QPushButton* button);
