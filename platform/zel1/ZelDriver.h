#pragma once

// The board driver: opening it, finding the boards, and the program's current board.
// The boards are simulated; their settings come from "ZelSim.ini" in the work directory
// ([SIMBOARD] BOARDCOUNT, SN1..SN8, LASERTYPE, TIMERATE, AXISSPEED, HOMETIMEOUT, ENCODERSPEED).

#include "platform/zel1/SimTypes.h"

class CZelDev;
class CSimBoard;

// Non-zero when the driver is open (it always opens; a second call keeps the boards).
int zel_OpenDriver(int reserved = 0);
void zel_CloseDriver();
// Fills devs with a new board object for every attached board: 0 with count 1..8, or 101 with
// count 0 when none is attached or the driver is closed. The caller owns the objects.
int zel_GetValidDev(CZelDev* devs[8], int& count);
// Destructor, then free.
void DeleteZelDev(CZelDev* dev);

// The program's current board (null before one is set). The registry owns nothing.
void gf_SetZelDev(CZelDev* dev);
CZelDev* gf_GetZelDev();

// The simulated boards, for tests and the operator: index 0..7, null when there is none.
CSimBoard* gf_GetSimBoard(int index);
// The settings the driver read (or would read) from the work directory.
SimSettings gf_ReadSimSettings();
