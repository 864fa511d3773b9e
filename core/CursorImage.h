#pragma once

#include <QCursor>

// A cursor from one of the program's own XPM images with its hot spot. Without a GUI
// application, or when the image cannot be read, the standard shape stands in. Images are read
// once and kept.
QCursor gf_MakeCursor(const char* const* xpm, int hotX, int hotY, Qt::CursorShape fallback);

// The program's cursor of a resource id shared by several windows: 142 (the four-arrow move),
// 194 (drawing a text), 327 (drawing a barcode), 341 (trim cutting) and 342 (trim over a piece).
// Another id gives the arrow.
QCursor gf_LoadAppCursor(int id);
constexpr int APP_CURSOR_MOVE = 142;
