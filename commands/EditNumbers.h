#pragma once

// Numbers typed into the editing commands' dialogs and panels.

#include <QString>

class CDataExchange;

// The leading number of the text as the dialogs read it (0 when there is none), raised to min
// when it is smaller or not finite.
double gf_AtofAtLeast(const QString& text, double min);

// Data exchange of a number that must be the whole text of control id: anything else is
// refused with a message that names the field by its caption, and the exchange fails.
void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, double& value);
void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, int& value);
