#pragma once

// The base fixture of every test: its own work directory, scripting on (nothing modal blocks), and
// at the end a failure for any modal script or message-box answer left unused. A fixture that
// overrides SetUp or TearDown calls these first / last.

#include "tests/support/QtPrinters.h"
#include "tests/support/TestWorkDir.h"
#include "tests/support/UiScripts.h"

#include <gtest/gtest.h>

class TolvexTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TestWorkDir workDir;
};
