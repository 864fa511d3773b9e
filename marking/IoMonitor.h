#pragma once

// The one IO monitor of the program (the view and the mark bar reach it through these).

class CDlgIoMonitor;

// Non-zero: create it when needed (parent: the active window) and show it; 0: destroy it.
void ShowIoMonitor(int show);
bool IsIoMonitorVisible();
// Inputs red when set, outputs green when set; nothing without a monitor.
void UpdateIoMonitor(unsigned short inputs, unsigned short outputs);
// The monitor, or null.
CDlgIoMonitor* GetIoMonitor();
