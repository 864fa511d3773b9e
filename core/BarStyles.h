#pragma once

// Window and bar style bits the frame's bars are created with. Only the alignment bits change
// where a bar docks; the others are kept so that callers read as the layout describes them.
constexpr unsigned WS_CHILD = 0x40000000u;
constexpr unsigned WS_VISIBLE = 0x10000000u;

constexpr unsigned CBRS_ALIGN_LEFT = 0x1000u;
constexpr unsigned CBRS_ALIGN_TOP = 0x2000u;
constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000u;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000u;
constexpr unsigned CBRS_ALIGN_ANY = 0xF000u;
constexpr unsigned CBRS_BORDER_LEFT = 0x0100u;
constexpr unsigned CBRS_BORDER_TOP = 0x0200u;
constexpr unsigned CBRS_BORDER_RIGHT = 0x0400u;
constexpr unsigned CBRS_BORDER_BOTTOM = 0x0800u;
constexpr unsigned CBRS_TOOLTIPS = 0x0010u;
constexpr unsigned CBRS_FLYBY = 0x0020u;
constexpr unsigned CBRS_SIZE_DYNAMIC = 0x0080u;
constexpr unsigned CBRS_GRIPPER = 0x00400000u;
// The bits of a bar style that belong to the bar, not to its window.
constexpr unsigned CBRS_ALL = 0x0040FFFFu;
