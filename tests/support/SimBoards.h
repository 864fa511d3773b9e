#pragma once

// The simulated boards for tests: a fresh "ZelSim.ini" in the test's work directory (instant
// time unless the extra keys say otherwise), the driver opened and every board handed over in
// order. CloseSimBoards deletes them and closes the driver. The Trace helpers pick records out
// of a board's trace, in the order the board made them.

#include "platform/zel1/SimTrace.h"
#include "tests/support/TestWorkDir.h"
#include "tests/support/TolvexTest.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class CFennix;
class CSimBoard;
class CZelDev;

::testing::AssertionResult OpenSimBoards(const TestWorkDir& dir, int count,
                                         std::vector<std::unique_ptr<CZelDev>>& devs,
                                         const QByteArray& extraKeys = QByteArray());
void CloseSimBoards(std::vector<std::unique_ptr<CZelDev>>& devs);

// The records of the given kinds (SimTraceKind): TraceOf(sim, {SIMTR_JUMP, SIMTR_MARK}) are the
// head's moves, {SIMTR_LASERON, SIMTR_LASEROFF} the laser's states.
std::vector<SimTraceRec> TraceOf(const CSimBoard& sim, std::initializer_list<int> kinds);
std::vector<SimTraceRec> TraceOf(const CSimBoard& sim, int kind);
// The kind of every record.
std::vector<int> TraceKinds(const CSimBoard& sim);
// The output words the board was given.
std::vector<unsigned> TraceOutputs(const CSimBoard& sim);
// A marked stroke in whole micrometres (x, y, x, y), its lower end first.
using SimStroke = std::array<qint64, 4>;
// The strokes the records [from, to) of trace marked, sorted, so that two marks of one shape
// compare equal in whatever order they ran; (x, y) is where the head stood before them, and
// after them on return.
std::vector<SimStroke> TraceStrokes(const std::vector<SimTraceRec>& trace, size_t from, size_t to, double& x,
                                    double& y);
// Waits until another thread has queued at least n commands on the board (a minute at most).
::testing::AssertionResult WaitForQueued(const CSimBoard& sim, int n);

// A data manager and one instant simulated board, initialised, for the tests that mark.
class OneBoardTest : public TolvexTest
{
protected:
    OneBoardTest();
    ~OneBoardTest() override;
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<CFennix> fennix;
    std::unique_ptr<CZelDev> dev;
};
