#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/command/PlugMgr.h"
#include "platform/fennix/config/QIniFile.h"
#include "tests/support/TestWorkDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>

#include <memory>

namespace {

// Copies the built fixtures into the work directory's PLUG folder under the given names.
class PlugMgrTest : public ::testing::Test
{
protected:
    TestWorkDir dir;
    QString plug;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plug = dir.filePath("PLUG/");
        QDir().mkpath(plug);
    }
    void Put(const char* fixture, const QString& name)
    {
        const QString src = QStringLiteral(TEST_PLUG_DIR "/%1.so").arg(QLatin1String(fixture));
        ASSERT_TRUE(QFile::copy(src, plug + name)) << src.toStdString();
    }
};

TEST_F(PlugMgrTest, RefusesWhatIsNotOurPluginAndListsTheUnusable)
{
    Put("plug_noentry", "A_NoEntry.so");
    Put("plug_otherabi", "B_OtherAbi.plg");
    Put("plug_incompatible", "C_Incompat.plg");
    Put("plug_unusable", "D_Unusable.plg");
    Put("plug_two", "bad name.plg");   // a name outside the pattern is never opened
    dir.writeFile("PLUG/E_Junk.plg", "not a library");
    dir.writeFile("PLUG/notes.txt", "ignored");

    CPlugMgr mgr;
    EXPECT_EQ(mgr.LoadAllPlug(plug, nullptr), 0);
    // Only the loadable ones with our entry and ABI are listed; none adds a command.
    ASSERT_EQ(mgr.GetPlugCount(), 2);
    EXPECT_EQ(mgr.GetRecord(0)->m_strFileName, "C_Incompat.plg");
    EXPECT_EQ(mgr.GetRecord(1)->m_strFileName, "D_Unusable.plg");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mgr.GetRecord(i)->m_bEnabled, 0);
        EXPECT_EQ(mgr.GetRecord(i)->m_nParam2, 0);
        EXPECT_EQ(mgr.GetRecord(i)->m_strText, "TestPlug");
        EXPECT_EQ(mgr.GetRecord(i)->m_nVersion, 0x01020003u);
    }
    const QString errors = mgr.GetLoadErrors().join('\n');
    for (const char* name : {"A_NoEntry.so", "B_OtherAbi.plg", "bad name.plg", "E_Junk.plg"})
        EXPECT_TRUE(errors.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(errors.contains("notes.txt"));
    EXPECT_FALSE(mgr.RunPlugCommand(0));
    EXPECT_FALSE(mgr.IsEnabledPlugCommand(0));
}

TEST_F(PlugMgrTest, CommandsCountOverAllPluginsAndRunThroughTheCommandManager)
{
    Put("plug_two", "A_Two.plg");
    Put("plug_unusable", "B_Unusable.plg");
    Put("plug_two", "C_Two.so");   // same command names: the manager refuses the second pair

    auto cmds = std::make_unique<CCmdMgr>(nullptr);
    auto mgr = std::make_unique<CPlugMgr>();
    EXPECT_EQ(mgr->LoadAllPlug(plug, cmds.get()), 2);
    ASSERT_EQ(mgr->GetPlugCount(), 3);
    EXPECT_EQ(mgr->GetRecord(0)->m_nParam1, 0);
    EXPECT_EQ(mgr->GetRecord(0)->m_nParam2, 2);
    EXPECT_EQ(mgr->GetRecord(2)->m_nParam1, 2);
    EXPECT_EQ(mgr->GetRecord(2)->m_nParam2, 0);

    const PlugCommand* first = mgr->GetPlugCommand(0);
    const PlugCommand* second = mgr->GetPlugCommand(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->strMenuText, "First");
    EXPECT_EQ(first->strParentText, "&Extras");
    EXPECT_EQ(second->strParentText, "&Edit");
    EXPECT_EQ(cmds->GetCmd("TESTPLUG1"), second->pCmd);
    EXPECT_EQ(mgr->GetPlugCommand(2), nullptr);

    EXPECT_TRUE(mgr->IsEnabledPlugCommand(1));
    second->pCmd->EnableCmd(false);
    EXPECT_FALSE(mgr->IsEnabledPlugCommand(1));
    EXPECT_FALSE(mgr->IsEnabledPlugCommand(-1));

    EXPECT_TRUE(mgr->RunPlugCommand(0));
    QLibrary lib(plug + "A_Two.plg");
    auto runs = reinterpret_cast<int (*)()>(lib.resolve("TestPlugRuns"));
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs(), 1);
    EXPECT_FALSE(mgr->RunPlugCommand(2));

    // The commands go with their manager before the libraries unload.
    cmds.reset();
    mgr.reset();
}

TEST_F(PlugMgrTest, APluginWhoseCommandsAreRefusedStillEnds)
{
    Put("plug_endless", "Endless.plg");
    auto cmds = std::make_unique<CCmdMgr>(nullptr);
    auto mgr = std::make_unique<CPlugMgr>();
    EXPECT_EQ(mgr->LoadAllPlug(plug, cmds.get()), 1);
    cmds.reset();
    mgr.reset();
}

TEST_F(PlugMgrTest, EnabledStatesPersistInTheFolder)
{
    Put("plug_two", "A_Two.plg");
    dir.writeFile("PLUG/plug.ini", "[PLUG]\nA_Two.plg=0\n");
    {
        CPlugMgr mgr;
        EXPECT_EQ(mgr.LoadAllPlug(plug, nullptr), 0);
        ASSERT_EQ(mgr.GetPlugCount(), 1);
        EXPECT_EQ(mgr.GetRecord(0)->m_bEnabled, 0);
        mgr.GetRecord(0)->m_bEnabled = 1;
        EXPECT_TRUE(mgr.SaveStates());
    }
    CPlugMgr mgr;
    EXPECT_EQ(mgr.LoadAllPlug(plug, nullptr), 2);   // kept by this manager, deleted with it
    EXPECT_EQ(mgr.GetRecord(0)->m_bEnabled, 1);
}

TEST_F(PlugMgrTest, MissingFolderLoadsNothing)
{
    CPlugMgr mgr;
    EXPECT_EQ(mgr.LoadAllPlug(dir.filePath("NOPLUG/"), nullptr), 0);
    EXPECT_EQ(mgr.GetPlugCount(), 0);
    EXPECT_TRUE(mgr.GetLoadErrors().isEmpty());
}

} // namespace
