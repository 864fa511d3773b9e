#include "platform/fennix/config/PathService.h"
#include "platform/fennix/config/Registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class PathServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gf_ResetRegistry();
        m_work = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir d(m_work);
        d.mkpath("Plug/Sub");
        d.mkpath("lang");
        d.mkpath("FONT");
        QFile f(m_work + "Custom.ini");
        f.open(QIODevice::WriteOnly);
        m_oldEnv = qgetenv("TOLVEX_WORKDIR");
        qputenv("TOLVEX_WORKDIR", m_work.toUtf8());
    }
    void TearDown() override
    {
        if (m_oldEnv.isNull())
            qunsetenv("TOLVEX_WORKDIR");
        else
            qputenv("TOLVEX_WORKDIR", m_oldEnv);
        gf_ResetRegistry();
    }

    QTemporaryDir m_dir;
    QString m_work;
    QByteArray m_oldEnv;
};

TEST_F(PathServiceTest, ResolvesEachComponentCaseInsensitively)
{
    ASSERT_EQ(gf_InitPaths(), 1);
    const struct { QString in; QString out; } cases[] = {
        {m_work + "custom.ini", m_work + "Custom.ini"},
        {m_work + "CUSTOM.INI", m_work + "Custom.ini"},
        {m_work + "PLUG\\sub\\", m_work + "Plug/Sub/"},
        {m_work + "plug/SUB/New.txt", m_work + "Plug/Sub/New.txt"},     // missing tail kept
        {m_work + "plug/Missing/Deeper", m_work + "Plug/Missing/Deeper"},
        {m_work + "Plug/../LANG", m_work + "lang"},
        {"Custom.INI", m_work + "Custom.ini"},                           // relative to the work dir
        {"plug\\sub", m_work + "Plug/Sub"},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gf_ResolvePath(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(gf_GetWorkFile("\\CUSTOM.ini"), m_work + "Custom.ini");
    EXPECT_EQ(gf_GetWorkFile("PARAM\\MarkParam.lib"), m_work + "PARAM/MarkParam.lib");
}

TEST_F(PathServiceTest, ExactSpellingWinsOverCaseVariant)
{
    QFile(m_work + "custom.ini").open(QIODevice::WriteOnly);
    QDir(m_work).mkdir("plug");
    EXPECT_EQ(gf_ResolvePath(m_work + "custom.ini"), m_work + "custom.ini");
    EXPECT_EQ(gf_ResolvePath(m_work + "Custom.ini"), m_work + "Custom.ini");
    EXPECT_EQ(gf_ResolvePath(m_work + "plug/"), m_work + "plug/");
    EXPECT_EQ(gf_ResolvePath(m_work + "Plug/sub"), m_work + "Plug/Sub");
}

TEST_F(PathServiceTest, WorkDirectoryComesFromTheEnvironmentOrTheProgramFolder)
{
    EXPECT_EQ(gf_GetDefaultWorkPath(), m_work);
    ASSERT_EQ(gf_InitPaths(), 1);
    EXPECT_EQ(gf_GetWorkPath(), m_work);
    EXPECT_EQ(gf_GetPlugPath(), m_work + "Plug/");
    EXPECT_EQ(gf_GetLangPath(), m_work + "lang/");
    EXPECT_EQ(gf_GetFontPath(), m_work + "FONT/");
    EXPECT_EQ(gf_GetParamPath(), m_work + "PARAM/");        // not there yet: spelt as named

    qputenv("TOLVEX_WORKDIR", (m_work + "plug").toUtf8());   // no trailing '/', wrong case
    EXPECT_EQ(gf_GetDefaultWorkPath(), m_work + "plug/");
    EXPECT_EQ(gf_InitPaths(), 1);
    EXPECT_EQ(gf_GetWorkPath(), m_work + "Plug/");

    qunsetenv("TOLVEX_WORKDIR");
    EXPECT_EQ(gf_GetDefaultWorkPath(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(gf_InitPaths(m_work + "nowhere"), 0);
}

}  // namespace
