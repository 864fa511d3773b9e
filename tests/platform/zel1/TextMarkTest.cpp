// A placed text on the simulated board: every outline of its characters is marked, inside
// the text's box.

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QFile>

#include <memory>
#include <vector>

TEST(TextMarkTest, EveryCharacterOutlineIsMarkedInsideTheText)
{
    TestWorkDir workDir;
    QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(workDir.writeFile(QStringLiteral("FONT/DejaVuSans.ttf"), f.readAll()));
    CFontMgr fm;
    ASSERT_EQ(fm.Create(workDir.filePath(QStringLiteral("FONT")), false), 1);
    gf_SetFontMgr(&fm);
    auto fennix = std::make_unique<CFennix>();
    gf_SetFennix(fennix.get());
    std::vector<std::unique_ptr<CZelDev>> devs;
    ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
    CZelDev* dev = devs[0].get();
    ASSERT_EQ(dev->InitZel(0, 0), 0);

    CEntSuperText text;
    text.m_strText = QStringLiteral("HO");   // three outlines: H, and O with its hole
    text.m_ptPos = Pt2d(-5, -2);
    ASSERT_EQ(text.RebuildAllStrCurve(), 2);
    dev->GetSimBoard()->ClearTrace();
    EXPECT_EQ(dev->StartList(0), 0);
    EXPECT_EQ(dev->MarkEnt(&text, 0, 0.0, 0.0, nullptr), 0);
    EXPECT_EQ(dev->WaitForMarkFinish(), 0);
    const auto on = TraceOf(*dev->GetSimBoard(), SIMTR_LASERON);
    EXPECT_EQ(on.size(), 3u);
    Box2d box = text.GetBox();
    for (const SimTraceRec& r : TraceOf(*dev->GetSimBoard(), SIMTR_MARK))
        EXPECT_TRUE(box.IsContains(r.m_dX, r.m_dY, 1e-3)) << r.m_dX << " " << r.m_dY;

    gf_SetZelDev(nullptr);
    devs.clear();
    zel_CloseDriver();
    gf_SetFennix(nullptr);
    gf_SetFontMgr(nullptr);
}
