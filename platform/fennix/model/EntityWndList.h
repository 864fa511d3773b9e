#pragma once

// The entity windows: every registered window receives each entity notification (WM_ENT_*).

#include "platform/fennix/model/EntityWnd.h"

// Registers a window once; 0 for null or when it is already registered.
int gf_AddEntityWnd(CEntityWnd* wnd);
// 0 when it was not registered.
int gf_RemoveEntityWnd(CEntityWnd* wnd);
// Sends the message to every registered window in order of registration. A window may
// register or unregister windows from its handler; removed windows get nothing further.
void gf_SendEntityMessage(int msg, quintptr wParam = 0, quintptr lParam = 0);
int gf_GetEntityWndCount();
// The i-th registered window, null outside the list.
CEntityWnd* gf_GetEntityWnd(int i);
// Forgets every window (each test starts from an empty list).
void gf_RemoveAllEntityWnd();
