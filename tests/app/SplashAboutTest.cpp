#include "app/DlgAbout.h"
#include "app/DlgSplash.h"
#include "app/MainFrame.h"
#include "app/MenuRouter.h"
#include "app/ShellOpen.h"
#include "app/TolvexApp.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/plarn/QStaticBmp.h"
#include "tests/support/AppTest.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

namespace {

class SplashAboutTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        CShellOpen::SetHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        CShellOpen::SetHandler({});
        AppTest::TearDown();
        gf_InitLanguage();   // back to English for whatever runs next
    }

    // Switches to a language file of these [STRING] lines.
    void UseLanguage(const QByteArray& strings)
    {
        ASSERT_TRUE(workDir.writeFile("LANG/Test.ini",
                                      "[TOLVEX]\nDESCRIBABLE=Test\nLANGUAGE=GERMAN\n[STRING]\n" + strings));
        CTolvexCfg cfg;
        cfg.m_strLangFile = "Test.ini";
        CTolvexCfg* old = gf_GetCfg();
        gf_SetCfg(&cfg);
        ASSERT_EQ(gf_InitLanguage(), 1);
        gf_SetCfg(old);
    }

    // A picture of that size at the work directory's name (empty size: a file that is no picture).
    void WritePicture(const QString& name, QSize size)
    {
        if (size.isEmpty()) {
            ASSERT_TRUE(workDir.writeFile(name, "not a picture"));
            return;
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(workDir.filePath(name), "BMP"));
    }

    // The program started with the language file of these [STRING] lines.
    CMainFrame* Start(const QByteArray& strings)
    {
        EXPECT_TRUE(workDir.writeFile("LANG/Test.ini",
                                      "[TOLVEX]\nDESCRIBABLE=Test\nLANGUAGE=GERMAN\n[STRING]\n" + strings));
        CTolvexCfg cfg;
        cfg.m_strLangFile = "Test.ini";
        EXPECT_TRUE(SaveTolvexCfg(workDir.filePath(gf_GetCfgFileName()), &cfg));
        CTolvexApp* app = NewApp();
        if (!app->InitInstance())
            return nullptr;
        return app->GetMainFrame();
    }

    // The operator's mouse over the About window, at a point of its own.
    static void Move(CDlgAbout& dlg, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, dlg.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&dlg, &move);
    }
    static void Click(CDlgAbout& dlg, QPoint at)
    {
        Move(dlg, at);
        QMouseEvent up(QEvent::MouseButtonRelease, at, dlg.mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &up);
    }
    static QPoint LinkCentre(const CDlgAbout& dlg)
    {
        return dlg.GetDlgItem(CDlgAbout::IDC_WEBSITE)->geometry().center();
    }
    static QColor LinkTextColor(const CDlgAbout& dlg)
    {
        return dlg.GetDlgItem(CDlgAbout::IDC_WEBSITE)->palette().color(QPalette::WindowText);
    }

    QList<QUrl> opened;
};

TEST_F(SplashAboutTest, SplashTakesTheFirstPictureFoundAndItsSize)
{
    const QSize builtIn = QImage(QString::fromLatin1(CDlgSplash::RESOURCE_BITMAP)).size();
    ASSERT_FALSE(builtIn.isEmpty());
    const struct
    {
        const char* name;
        QSize inRes;    // res/Logo.bmp: none when invalid, no picture when empty
        QSize inWork;   // Logo.bmp
        QSize shown;
    } cases[] = {
        {"res picture first", {100, 50}, {120, 60}, {100, 50}},
        {"work folder picture when res has none", QSize(), {120, 60}, {120, 60}},
        {"work folder picture when res has no picture", {0, 0}, {120, 60}, {120, 60}},
        {"built-in picture when there is none", QSize(), QSize(), builtIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(workDir.filePath("res/Logo.bmp"));
        QFile::remove(workDir.filePath("Logo.bmp"));
        if (c.inRes.isValid())
            WritePicture("res/Logo.bmp", c.inRes);
        if (c.inWork.isValid())
            WritePicture("Logo.bmp", c.inWork);
        CDlgSplash splash;
        splash.Show(nullptr);
        EXPECT_TRUE(splash.isVisible());
        EXPECT_EQ(splash.size(), c.shown);
        EXPECT_EQ(splash.GetBitmap().size(), c.shown);
        EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        // A picture that does not load leaves the one shown.
        EXPECT_EQ(splash.LoadBitmapFile(workDir.filePath("missing.bmp")), 0);
        EXPECT_EQ(splash.GetBitmap().size(), c.shown);
    }
}

TEST_F(SplashAboutTest, SplashDisappearsAQuarterSecondAfterClose)
{
    CDlgSplash splash;
    splash.Close();   // no window yet: nothing to end
    EXPECT_EQ(splash.findChild<QTimer*>(), nullptr);

    splash.Show(nullptr);
    splash.Close();
    EXPECT_TRUE(splash.isVisible());   // not at once
    auto* timer = splash.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), CDlgSplash::CLOSE_DELAY_MS);

    QSignalSpy fired(timer, &QTimer::timeout);
    ASSERT_TRUE(fired.wait(30000));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.IsCreated());
    EXPECT_FALSE(timer->isActive());
}

TEST_F(SplashAboutTest, StartUpShowsTheSplashAndAsksItToClose)
{
    CMainFrame* frame = Start("");
    ASSERT_NE(frame, nullptr);
    CDlgSplash* splash = frame->GetSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->IsCreated());
    EXPECT_TRUE(splash->isVisible());
    auto* timer = splash->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(SplashAboutTest, ProductLineIsTheVersionWithoutATitleAndTheTitleWithOne)
{
    const struct
    {
        const char* name;
        QByteArray strings;
        const char* line;
    } cases[] = {
        {"no texts", "", "TOLVEX2.14.10"},
        {"product word only", "TOLVEX=Tolvex\n", "Tolvex2.14.10"},
        {"title", "TOLVEX=Tolvex\nTITLE=Pro Edition\n", "Tolvex Pro Edition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseLanguage(c.strings);
        EXPECT_EQ(CDlgAbout::GetProductLine(), c.line);
    }
}

TEST_F(SplashAboutTest, HelpAboutOpensTheManualEachTimeThenTheWindow)
{
    CMainFrame* frame = Start("TOLVEX=Tolvex\nABOUT=About: \nCOMPANY=Example Works\n"
                              "WEBSIBE=https://example.com/\n");
    ASSERT_NE(frame, nullptr);
    WritePicture("Company.bmp", {40, 30});
    QAction* about = frame->GetMenuRouter()->GetAction(57664);
    ASSERT_NE(about, nullptr);
    frame->GetMenuRouter()->UpdateAll();
    EXPECT_TRUE(about->isEnabled());

    // Without the manual only the window opens.
    ExpectModal<CDlgAbout>([](CDlgAbout& d) { d.PressButton(IDOK); });
    EXPECT_TRUE(frame->GetMenuRouter()->Execute(57664));
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(workDir.writeFile("Tolvex2_Manual.CHM", "manual"));
    const QUrl manual = QUrl::fromLocalFile(workDir.filePath("Tolvex2_Manual.CHM"));
    for (int run = 1; run <= 2; ++run) {
        ExpectModal<CDlgAbout>([&](CDlgAbout& d) {
            EXPECT_EQ(opened.size(), run);   // the manual first
            EXPECT_EQ(d.GetWindowText(), "About:Tolvex");
            EXPECT_EQ(d.GetDlgItemText(CDlgAbout::IDC_PRODUCT), "Tolvex2.14.10");
            EXPECT_EQ(d.GetDlgItemText(CDlgAbout::IDC_COMPANY), "Example Works");
            EXPECT_EQ(d.GetDlgItemText(CDlgAbout::IDC_WEBSITE), "https://example.com/");
            EXPECT_EQ(d.GetCompanyBitmap()->GetBitmap().size(), QSize(40, 30));
            d.PressButton(IDOK);
        });
        EXPECT_TRUE(frame->GetMenuRouter()->Execute(57664));
    }
    EXPECT_EQ(opened, QList<QUrl>({manual, manual}));
}

TEST_F(SplashAboutTest, CompanyPictureComesFromResThenTheWorkFolder)
{
    const struct
    {
        const char* name;
        QSize inRes;
        QSize inWork;
        QSize shown;
    } cases[] = {
        {"res first", {40, 30}, {20, 10}, {40, 30}},
        {"work folder next", QSize(), {20, 10}, {20, 10}},
        {"none: empty", QSize(), QSize(), QSize(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(workDir.filePath("res/Company.bmp"));
        QFile::remove(workDir.filePath("Company.bmp"));
        if (c.inRes.isValid())
            WritePicture("res/Company.bmp", c.inRes);
        if (c.inWork.isValid())
            WritePicture("Company.bmp", c.inWork);
        CDlgAbout dlg;
        ExpectModal<CDlgAbout>([&](CDlgAbout& d) {
            EXPECT_EQ(d.GetCompanyBitmap()->GetBitmap().size(), c.shown);
            d.PressButton(IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

TEST_F(SplashAboutTest, LinkTurnsRedUnderTheMouseAndBlueAgainOffIt)
{
    UseLanguage("WEBSIBE=https://example.com/\n");
    CDlgAbout dlg;
    ExpectModal<CDlgAbout>([](CDlgAbout& d) {
        EXPECT_EQ(LinkTextColor(d), QColor(0, 0, 255));
        Move(d, LinkCentre(d));
        EXPECT_EQ(LinkTextColor(d), QColor(255, 0, 0));
        d.setCursor(Qt::IBeamCursor);
        Move(d, QPoint(1, 1));
        EXPECT_EQ(LinkTextColor(d), QColor(0, 0, 255));
        EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);
        Move(d, LinkCentre(d));
        d.PressButton(IDOK);
    });
    dlg.DoModal();
    // Every opening starts blue.
    ExpectModal<CDlgAbout>([](CDlgAbout& d) {
        EXPECT_EQ(LinkTextColor(d), QColor(0, 0, 255));
        d.PressButton(IDOK);
    });
    dlg.DoModal();
}

TEST_F(SplashAboutTest, LinkClickOpensOnlyWebAddresses)
{
    const struct
    {
        const char* name;
        const char* text;
        bool opens;
    } cases[] = {
        {"https", "https://example.com/tolvex", true},
        {"http", "http://example.com", true},
        {"upper-case scheme", "HTTPS://example.com/", true},
        {"no text", "", false},
        {"local program", "/usr/bin/xterm", false},
        {"command line", "xterm -e sh", false},
        {"file address", "file:///bin/sh", false},
        {"other scheme", "ftp://example.com/", false},
        {"script", "javascript:alert(1)", false},
        {"no host", "http:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseLanguage(QByteArray("WEBSIBE=") + c.text + "\n");
        opened.clear();
        CDlgAbout dlg;
        ExpectModal<CDlgAbout>([](CDlgAbout& d) {
            Click(d, QPoint(1, 1));   // off the text: never opens
            Click(d, LinkCentre(d));
            d.PressButton(IDOK);
        });
        dlg.DoModal();
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first(), QUrl(QString::fromLatin1(c.text)));
        } else {
            EXPECT_TRUE(opened.isEmpty());
        }
    }
}

} // namespace
