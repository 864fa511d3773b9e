#pragma once

#include <QCursor>

// A cursor from one of the program's own XPM images with its hot spot. Without a GUI
// application, or when the image cannot be read, the standard shape stands in. Images are read
// once and kept.
QCursor gf_MakeCursor(const char* const* xpm, int hotX, int hotY, Qt::CursorShape fallback);
