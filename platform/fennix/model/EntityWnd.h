#pragma once

// Entity notifications: what the data manager tells every registered entity window (object list,
// property panel ...) about changes of the entity tree and of the pick list.

#include <QtGlobal>

constexpr int WM_ENT_PICKCHANGED = 0x402;
constexpr int WM_ENT_LOCKCHANGED = 0x403;
constexpr int WM_ENT_ADDED = 0x404;        // wParam: the entity
constexpr int WM_ENT_REMOVED = 0x405;      // wParam: the entity
constexpr int WM_ENT_REPLACED = 0x406;     // wParam: the old entity, lParam: the new one
constexpr int WM_ENT_LISTRESET = 0x40c;
constexpr int WM_ENT_UNITCHANGED = 0x40d;
// From the command manager: CMD_CHILD_PICK_CHANGED (4), the running command's picked parts
// changed (the property panel shows their box).

class CEntityWnd
{
public:
    virtual ~CEntityWnd() = default;
    // wParam and lParam carry entity pointers where the code says so, else 0.
    virtual void OnEntityMessage(int msg, quintptr wParam, quintptr lParam) = 0;
};
