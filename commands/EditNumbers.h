#pragma once

// Numbers typed into the editing commands' dialogs and panels.

#include <QString>

class CCtrlHost;

// The leading number of the text as the dialogs read it (0 when there is none), raised to min
// when it is smaller or not finite.
double gf_AtofAtLeast(const QString& text, double min);

// The whole text of control id as a number; otherwise false, after a message that names the
// field by its caption.
bool gf_ReadStrictDouble(CCtrlHost* host, int id, const QString& caption, double& value);
bool gf_ReadStrictInt(CCtrlHost* host, int id, const QString& caption, int& value);
