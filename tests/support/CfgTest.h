#pragma once

// A test with a configuration record of its own set as the program's current one (millimetres
// unless the test changes m_nUnitType).

#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "tests/support/TolvexTest.h"

class CfgTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetCfg(&cfg);
    }
    void TearDown() override
    {
        gf_SetCfg(nullptr);
        TolvexTest::TearDown();
    }
    CTolvexCfg cfg;
};
