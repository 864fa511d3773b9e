#pragma once

// The fixture of a test of the run records' stores: a state folder of its own, and a folder of
// jobs beside it.

#include "platform/zel1/RunRecord.h"
#include "tests/support/TolvexTest.h"

#include <QDir>
#include <QString>

class StateFolderTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        CRunRecord::SetStateFolder(workDir.filePath("state"));
        jobs = workDir.filePath("jobs");
        ASSERT_TRUE(QDir().mkpath(jobs));
    }
    void TearDown() override
    {
        CRunRecord::SetStateFolder(QString());
        TolvexTest::TearDown();
    }

public:
    QString jobs;
};
