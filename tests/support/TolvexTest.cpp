#include "tests/support/TolvexTest.h"

void TolvexTest::SetUp()
{
    ASSERT_TRUE(workDir.isValid());
    CUiScript::Reset();
    CUiScript::SetActive(true);
}

void TolvexTest::TearDown()
{
    ExpectUiScriptsUsed();
}
