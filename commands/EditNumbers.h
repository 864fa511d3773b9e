#pragma once

// Numbers typed into the editing commands' dialogs and panels.

#include <QString>

#include <cstdint>

class CCtrlHost;
class CDataExchange;

// The number of field id as the dialogs read it (CCtrlHost::GetDlgItemNumber), raised to min
// when it is smaller.
double gf_NumberAtLeast(const CCtrlHost* host, int id, double min);

// Data exchange of a number that must be the whole text of control id: anything else is
// refused with a message that names the field by its caption, and the exchange fails.
void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, double& value);
void DDX_StrictText(CDataExchange* pDX, int id, const QString& caption, int& value);

// The factor a change of unit applies to the lengths a command remembers, from the command
// manager's unit notice (old and new unit flags): 25.4 towards millimetres, 1/25.4 towards
// inches; 0 for any other notice or when the unit stays.
double gf_UnitNoticeFactor(int nMsg, std::uintptr_t oldUnit, std::uintptr_t newUnit);
// A length a panel shows in edit id (and keeps in value), scaled by a change of unit: the number
// as it stands (typed, or shown to every digit) is converted; a text that is no number stays.
void gf_ScaleShownLength(CCtrlHost* host, int id, double& value, double f);
