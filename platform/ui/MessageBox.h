#pragma once

// Message boxes with the button sets and results of UiDefs.h. Both functions go through the test
// scripts of CUiScript first, so a box never blocks a headless test.

#include "platform/ui/UiDefs.h"

#include <QString>

class QWidget;

// Caption of boxes shown without one of their own; "Tolvex" until start-up sets the language text.
void SetAppCaption(const QString& caption);
QString GetAppCaption();

// A box owned by owner (may be null). An empty caption means the application caption.
// Returns the result of the button chosen (IDOK ... IDNO).
int MessageBox(QWidget* owner, const QString& text, const QString& caption = QString(),
               unsigned type = MB_OK);

// The application's box: no owner, the application caption.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);
