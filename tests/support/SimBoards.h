#pragma once

// The simulated boards for tests: a fresh "ZelSim.ini" in the test's work directory (instant
// time unless the extra keys say otherwise), the driver opened and every board handed over in
// order. CloseSimBoards deletes them and closes the driver.

#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class CZelDev;

::testing::AssertionResult OpenSimBoards(const TestWorkDir& dir, int count,
                                         std::vector<std::unique_ptr<CZelDev>>& devs,
                                         const QByteArray& extraKeys = QByteArray());
void CloseSimBoards(std::vector<std::unique_ptr<CZelDev>>& devs);
