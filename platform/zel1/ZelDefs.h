#pragma once

// Result codes of the board calls and the capability numbers the program asks about.

// Results: 0 success; the rest are shown with the run dialog's error texts.
constexpr int ZEL_OK = 0;
constexpr int ZEL_ERR_INVALID_CMD = 1;
constexpr int ZEL_ERR_INVALID_PARAM = 2;
constexpr int ZEL_ERR_CANNT_RUN = 3;
constexpr int ZEL_ERR_CMD_OUTTIME = 4;          // also the homing time-out
constexpr int ZEL_ERR_CLEARLISTFAIL = 7;
constexpr int ZEL_ERR_WRITELISTFAIL2 = 10;
constexpr int ZEL_ERR_USERSTOPMARK = 100;       // the stop request ended the call
constexpr int ZEL_ERR_INVALID_HAN = 101;        // board lost (unplugged)
constexpr int ZEL_ERR_REDLIGHT_MARK = 104;      // the board ends a red-light pass asking to mark
constexpr int ZEL_ERR_STOPSIGNAL = 110;         // a stop input fired; see GetStopSignal
constexpr int ZEL_ERR_LASERSTATE = 111;
constexpr int ZEL_ERR_OUTRANGE = 120;           // axis target out of range
constexpr int ZEL_ERR_FLYSPEEDFAST = 121;
constexpr int ZEL_ERR_CONNECTHOST = 130;
constexpr int ZEL_ERR_DOOROPEN = 131;
constexpr int ZEL_ERR_USERSTOPMARK2 = 140;      // axis stopped (re-initialise)

// MarkEnt / MarkEntArray flag words.
constexpr int ZEL_MARK_NORMAL = 0;
constexpr int ZEL_MARK_NORMAL1 = 1;             // the plug-in's spelling of a plain mark
constexpr int ZEL_MARK_FLY = 2;
constexpr int ZEL_MARK_LIGHT = 0x1000;          // red-light form: laser off, red-light speed
constexpr int ZEL_MARK_LIGHT_BOX = 0x1001;      // ... tracing the entity's box
constexpr int ZEL_MARK_LIGHT_CONTOUR = 0x1002;  // ... tracing the entity's contours

// Bit of the board object's status word: a red-light pass asks for marking.
constexpr unsigned short ZEL_STATUS_MARKREQUEST = 0x1000;

// StartList modes.
constexpr int ZEL_LIST_MARK = 0;
constexpr int ZEL_LIST_JUMP = 1;
constexpr int ZEL_LIST_LIGHT = 2;
constexpr int ZEL_LIST_FLY = 0x200;
constexpr int ZEL_LIST_IMMEDIATE = 0x4001;

// Capabilities (IsBoardSupportFun).
constexpr int ZEL_FUN_FITS = 0;
constexpr int ZEL_FUN_FLYCHAR = 8;
constexpr int ZEL_FUN_GUIDEBIT8 = 10;
constexpr int ZEL_FUN_IPGPULSEWIDTH = 12;
constexpr int ZEL_FUN_LISTINPUTWAIT = 14;
constexpr int ZEL_FUN_ENCODERFLY = 15;
constexpr int ZEL_FUN_MARKTIME = 16;
constexpr int ZEL_FUN_ENCODERSCALE = 17;
constexpr int ZEL_FUN_SPIWAVESPIN = 19;
constexpr int ZEL_FUN_SPIWAVEPORT = 102;

constexpr int ZEL_PORT_BITS = 16;
constexpr int ZEL_AXES = 2;
constexpr int ZEL_COR_CAL_POINTS = 11;    // calibration points of a correction file
