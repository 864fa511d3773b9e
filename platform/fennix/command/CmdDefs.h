#pragma once

// Codes shared by the command framework, the commands and the windows that talk to them.

// Control codes a window sends to the running command (CCmdMgr::OnCtrlMessage).
constexpr int CTRLMSG_COPY = 259;
constexpr int CTRLMSG_PASTE = 260;
constexpr int CTRLMSG_CUT = 261;
// The buttons of a navigation panel, numbered from this code in the order of the panel's buttons.
constexpr int CTRLMSG_NAV_FIRST = 4097;

// Mouse flags of the mouse handlers.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;

// Messages broadcast to every command (CCmdMgr::OnMessage).
// The running command's picked parts (not the document's pick) or their places changed; the
// manager passes it on to the entity windows with the same code.
constexpr int CMD_CHILD_PICK_CHANGED = 4;
// The unit of length changed: wParam the old unit, lParam the new (0 mm, 1 inch).
constexpr int CMD_UNIT_CHANGED = 11;
constexpr int CMD_DOCUMENT_OPENED = 12;

// Command categories (CCommand::GetCategory).
constexpr int CMDCAT_FILE = 1;    // file, edit and selection commands
constexpr int CMDCAT_ZOOM = 2;
constexpr int CMDCAT_DRAW = 3;
constexpr int CMDCAT_CHANGE = 4;  // commands that change picked entities

// Class values (CCommand::GetClassValue): how the manager remembers a command's runs.
constexpr int CMDCLASS_NONE = 0;     // view helpers (zoom, guide lines, ...): runs are not remembered
constexpr int CMDCLASS_REPEAT = 5;   // operations: runs are remembered for repeating (GetLastRunCommand)
constexpr int CMDCLASS_DEFAULT = 10; // the default tool: runs are not remembered

// The command that runs whenever no other does.
constexpr const char* CMD_DEFAULT_NAME = "PICK";

// Panes of the status window the manager writes (CStatusWnd::SetPaneText).
constexpr int STATUS_PANE_TIP = 0;
constexpr int STATUS_PANE_COOR = 1;
constexpr int STATUS_PANE_SNAPOBJECT = 2;
constexpr int STATUS_PANE_SNAPGUILDLINE = 3;
constexpr int STATUS_PANE_SNAPGRID = 4;

// Key codes of OnKeyDown / OnKeyUp: letters and digits are their upper-case character codes
// ('Z' = 90), the other keys these.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_PRIOR = 0x21;
constexpr unsigned VK_NEXT = 0x22;
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_INSERT = 0x2D;
constexpr unsigned VK_DELETE = 0x2E;
constexpr unsigned VK_F1 = 0x70;   // F1 ... F12: 0x70 ... 0x7B
