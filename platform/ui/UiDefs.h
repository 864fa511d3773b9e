#pragma once

// The numeric codes dialogs are written with: dialog and message-box results, message-box button
// sets and icons, show commands, check states and control notifications. The values are the ones
// the dialogs' own code compares against, so they never change.

// Dialog and message-box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-box types: one button set, optionally or-ed with one icon and one default button.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;

constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONHAND = MB_ICONERROR;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_ICONMASK = 0xF0;

constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Show commands of ShowWindow / ShowDlgItem.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Check states of check boxes and radio buttons.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Notifications a control sends to its window (the code of OnCommand / HandleControl).
enum CtrlNotify : int
{
    BN_CLICKED = 0,      // button, check box or radio button clicked (by the operator or PressButton)
    EN_CHANGE,           // text of an edit, spin box or editable combo box changed, also by code
    EN_SETFOCUS,         // any control got the keyboard focus
    EN_KILLFOCUS,        // any control lost the keyboard focus
    CBN_SELCHANGE,       // combo box: the operator chose an item (not sent by SetCurSel)
    LBN_SELCHANGE,       // list box: the operator changed the selection (not sent by SetCurSel)
    LBN_DBLCLK,          // list box: an item was double-clicked
    NM_RELEASEDCAPTURE,  // slider: the operator let go of the handle
};
