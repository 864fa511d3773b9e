#include "plugins/halotype/DlgLetterLight.h"

#include "platform/fennix/model/EntCurve2d.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDefs.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The ring dialog's side: its letters lit on the simulated board's light loop, one box pass
// after the other until the stop request.
struct LightHost : CLetterLightHost
{
    CZelDev* dev = nullptr;
    std::vector<std::unique_ptr<CEntCurve2d>> letters;
    std::vector<int> lit;

    CZelDev* GetLightDev() override { return dev; }
    int GetLetterCount() override { return int(letters.size()); }
    int LightLetter(int i) override
    {
        lit.push_back(i);
        int r = 0;
        while ((r = dev->MarkEnt(letters[size_t(i)].get(), ZEL_MARK_LIGHT_BOX, 0, 0, nullptr)) == 0) {
        }
        return r;
    }
};

class LetterLightTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        std::vector<std::unique_ptr<CZelDev>> devs;
        ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
        dev = std::move(devs[0]);
        ASSERT_EQ(dev->InitZel(0, 0), 0);
        host.dev = dev.get();
        // The operator acts once per pass of the light, in order.
        dev->SetPump([this] {
            if (!actions.empty()) {
                auto a = actions.front();
                actions.pop_front();
                a();
            }
        });
    }
    void TearDown() override
    {
        dev.reset();
        zel_CloseDriver();
        TolvexTest::TearDown();
    }
    void Letters(int n)
    {
        for (int i = 0; i < n; ++i) {
            const Pt2d pts[5] = {Pt2d(i, 0), Pt2d(i + 1, 0), Pt2d(i + 1, 1), Pt2d(i, 1), Pt2d(i, 0)};
            host.letters.push_back(std::make_unique<CEntCurve2d>(pts, 5));
        }
    }
    // Runs the dialog with script in place of its event loop; true when the dialog closed itself.
    bool Run(const std::function<void(CDlgLetterLight&)>& script)
    {
        CDlgLetterLight dlg;
        dlg.m_pHost = &host;
        bool closed = false;
        QObject::connect(&dlg, &QDialog::finished, [&] { closed = true; });
        ExpectModal<CDlgLetterLight>([&](CDlgLetterLight& d) {
            EXPECT_EQ(dev->GetOwen(), &d);
            script(d);
        });
        dlg.DoModal();
        return closed;
    }
    static void Key(CDlgLetterLight& d, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &press);
    }

    std::unique_ptr<CZelDev> dev;
    LightHost host;
    std::deque<std::function<void()>> actions;
};

TEST_F(LetterLightTest, PrevAndNextWrapAndRestartTheLightCancelClosesAfterIt)
{
    Letters(3);
    QString shown;
    const bool closed = Run([&](CDlgLetterLight& d) {
        actions = {
            [&] { d.PressButton(CDlgLetterLight::IDC_PREV); },   // 0 -> 2
            [&] { d.PressButton(IDOK); },                         // Enter does nothing
            [&] { Key(d, Qt::Key_Right); },                       // 2 -> 0
            [&] { d.PressButton(CDlgLetterLight::IDC_NEXT); },   // 0 -> 1
            [&] {
                shown = d.GetDlgItemText(CDlgLetterLight::IDC_INDEX);
                d.PressButton(IDCANCEL);
            },
        };
        d.LightCurrentLetter();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(host.lit, (std::vector<int>{0, 2, 0, 1}));
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(dev->m_nStopRequest.load(), 0);
}

TEST_F(LetterLightTest, WithOneLetterPrevOrNextEndsTheLightAndCloses)
{
    Letters(1);
    const std::pair<const char*, std::function<void(CDlgLetterLight&)>> moves[] = {
        {"Next", [](CDlgLetterLight& d) { d.PressButton(CDlgLetterLight::IDC_NEXT); }},
        {"Prev", [](CDlgLetterLight& d) { d.PressButton(CDlgLetterLight::IDC_PREV); }},
        {"Left", [](CDlgLetterLight& d) { Key(d, Qt::Key_Left); }},
        {"Right", [](CDlgLetterLight& d) { Key(d, Qt::Key_Right); }},
    };
    for (const auto& m : moves) {
        const char* name = m.first;
        const auto& move = m.second;
        host.lit.clear();
        const bool closed = Run([&](CDlgLetterLight& d) {
            // Cancel only ends a light that went on.
            actions = {[&] { move(d); }, [&] { d.PressButton(IDCANCEL); }};
            d.LightCurrentLetter();
        });
        EXPECT_TRUE(closed) << name;
        EXPECT_EQ(host.lit, std::vector<int>{0}) << name;
        EXPECT_EQ(dev->m_nStopRequest.load(), 0) << name;
        actions.clear();
    }
}

TEST_F(LetterLightTest, EmptyListOrCancelBeforeTheLightClosesAtOnce)
{
    EXPECT_TRUE(Run([&](CDlgLetterLight& d) { d.LightCurrentLetter(); }));
    Letters(2);
    EXPECT_TRUE(Run([&](CDlgLetterLight& d) { d.PressButton(IDCANCEL); }));
    EXPECT_TRUE(host.lit.empty());
}

} // namespace
