#include "settings/DlgScanDevice.h"
#include "settings/SaneScanSource.h"
#include "settings/TwainSource.h"

#include "platform/fennix/model/EntBitmap.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/UndoMgr.h"
#include "tests/support/UiScripts.h"
#include "tests/support/ViewHarness.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <thread>

#include <cstring>

namespace {

// A scripted scanner: pages of 20 x 10 gray pixels at 254 dpi (2 x 1 mm), with failures where
// a test puts them.
struct FakeScript
{
    bool initOk = true;
    bool openOk = true;
    bool feeder = true;
    int pages = 3;
    int startFailAt = 0;     // page number whose start fails
    int paramsFailAt = 0;    // page number whose description fails
    int readFailAt = 0;      // page number whose reading fails half way
    int badPageAt = 0;       // page number that cannot become a bitmap
    int holdAt = 0;          // page number whose reading waits until the operator cancels
    // What the source saw.
    int starts = 0;
    int cancels = 0;
    QStringList opened;
};

// The operator presses Cancel on the scan's progress dialog.
void PressCancelOnProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w))
            if (auto* button = p->findChild<QPushButton*>())
                button->click();
}

class FakeScanSource : public CScanSource
{
public:
    explicit FakeScanSource(FakeScript* s) : m(s) {}
    bool Init() override { return m->initOk; }
    QList<ScanDevice> Devices() override
    {
        return {{QStringLiteral("fake:a"), QStringLiteral("Acme"), QStringLiteral("A"), QStringLiteral("flatbed")},
                {QStringLiteral("fake:b"), QStringLiteral("Acme"), QStringLiteral("B"), QStringLiteral("feeder")}};
    }
    bool OpenDevice(const QString& name) override
    {
        m->opened << name;
        return m->openOk;
    }
    void CloseDevice() override {}
    bool IsFeeder() override { return m->feeder; }
    int Start() override
    {
        ++m->starts;
        m_page = m->starts;
        m_sent = 0;
        if (m_page > m->pages)
            return SCAN_NO_DOCS;
        if (m_page == m->holdAt)
            QTimer::singleShot(0, &PressCancelOnProgress);
        return m_page == m->startFailAt ? SCAN_ERROR : SCAN_OK;
    }
    bool GetParameters(ScanParams& p) override
    {
        if (m_page == m->paramsFailAt)
            return false;
        p.format = m_page == m->badPageAt ? ScanParams::RED : ScanParams::GRAY;
        p.lastFrame = true;
        p.depth = 8;
        p.pixelsPerLine = p.bytesPerLine = 20;
        p.lines = 10;
        return true;
    }
    int Read(unsigned char* buf, int max, int* len) override
    {
        *len = 0;
        if (m_page == m->holdAt) {
            // Bounded, so that a cancel that never comes fails the test instead of hanging it.
            for (long spins = 0; !m_cancelled; ++spins) {
                if (spins > 200'000'000L)
                    return SCAN_ERROR;
                std::this_thread::yield();
            }
            return SCAN_CANCELLED;
        }
        if (m_page == m->readFailAt && m_sent >= 100)
            return SCAN_ERROR;
        if (m_sent >= 200)
            return SCAN_EOF;
        const int n = std::min(max, 100);
        std::memset(buf, 40, size_t(n));
        m_sent += n;
        *len = n;
        return SCAN_OK;
    }
    void Cancel() override
    {
        ++m->cancels;
        m_cancelled = true;
    }
    double Resolution() override { return 254; }
    QString LastError() const override { return QStringLiteral("jammed"); }

private:
    FakeScript* m;
    int m_page = 0;
    int m_sent = 0;
    std::atomic<bool> m_cancelled{false};
};

class ScanTest : public ViewHarness
{
protected:
    void SetUp() override
    {
        ViewHarness::SetUp();
        CreateView();
        CTwainSource::SetSourceFactory([this] { return std::make_unique<FakeScanSource>(&script); });
    }
    void TearDown() override
    {
        source.reset();
        CTwainSource::SetSourceFactory(nullptr);
        ViewHarness::TearDown();
    }
    // Opens the source (once) and scans from the device of the given row.
    int Scan(int row)
    {
        if (!source) {
            source = std::make_unique<CTwainSource>();
            source->Open(view.get());
        }
        ExpectModal<CDlgScanDevice>([row](CDlgScanDevice& d) {
            d.SelectItem(CDlgScanDevice::IDC_DEVICES, row);
            d.PressButton(IDOK);
        });
        return source->Acquire();
    }
    std::vector<CEntBitmap*> Bitmaps() const
    {
        std::vector<CEntBitmap*> out;
        for (CEntity* e : TopLevel())
            if (e->GetType() == ENT_BITMAP)
                out.push_back(static_cast<CEntBitmap*>(e));
        return out;
    }
    FakeScript script;
    std::unique_ptr<CTwainSource> source;
};

} // namespace

TEST_F(ScanTest, EveryPageBecomesABitmapAtTheOriginAndItsOwnStep)
{
    EXPECT_EQ(Scan(1), 3);
    const auto bmps = Bitmaps();
    ASSERT_EQ(bmps.size(), 3u);
    for (CEntBitmap* b : bmps) {
        EXPECT_NEAR(b->GetPosPoint().x, 0, 1e-9);
        EXPECT_NEAR(b->GetPosPoint().y, 0, 1e-9);
        EXPECT_NEAR(b->GetWidth(), 2.0, 1e-6);
        EXPECT_NEAR(b->GetHeight(), 1.0, 1e-6);
    }
    EXPECT_EQ(undo->GetCurrUndoTimes(), 3);
    EXPECT_EQ(undo->GetLastUndoName(), QStringLiteral("Scan Image"));
    EXPECT_EQ(script.opened, QStringList{QStringLiteral("fake:b")});
}

TEST_F(ScanTest, FlatbedGivesOnePagePerScan)
{
    script.feeder = false;
    EXPECT_EQ(Scan(0), 1);
    EXPECT_EQ(script.starts, 1);
}

TEST_F(ScanTest, CancelledChoiceScansNothing)
{
    source = std::make_unique<CTwainSource>();
    source->Open(view.get());
    ExpectModal<CDlgScanDevice>([](CDlgScanDevice& d) { d.PressButton(IDCANCEL); });
    EXPECT_EQ(source->Acquire(), 0);
    EXPECT_TRUE(script.opened.isEmpty());
    EXPECT_EQ(script.starts, 0);
}

TEST_F(ScanTest, FailuresAreReportedAndEarlierPagesStay)
{
    struct Case
    {
        const char* name;
        void (*arrange)(FakeScript&);
        int added;
        const char* message;
    } const cases[] = {
        {"open", [](FakeScript& s) { s.openOk = false; }, 0, "Unable to open the scanner fake:b: jammed"},
        {"start", [](FakeScript& s) { s.startFailAt = 2; }, 1, "The scan could not start: jammed"},
        {"description", [](FakeScript& s) { s.paramsFailAt = 2; }, 1, "The scanner did not describe the page: jammed"},
        {"read", [](FakeScript& s) { s.readFailAt = 2; }, 1, "Reading from the scanner failed: jammed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->DestoryAll();
        source.reset();
        script = FakeScript();
        c.arrange(script);
        AnswerBoxes({IDOK});
        EXPECT_EQ(Scan(1), c.added);
        EXPECT_EQ(Bitmaps().size(), size_t(c.added));
        EXPECT_EQ(BoxTexts().value(BoxTexts().size() - 1), QString::fromLatin1(c.message));
        // The scan ended there: no page after the failing one was started.
        EXPECT_LE(script.starts, 2);
        if (c.added)
            EXPECT_GE(script.cancels, 1);
    }
}

TEST_F(ScanTest, CancelDuringReadingEndsTheScanAndKeepsEarlierPages)
{
    script.holdAt = 2;
    EXPECT_EQ(Scan(1), 1);
    EXPECT_EQ(Bitmaps().size(), 1u);
    EXPECT_EQ(script.starts, 2);
    EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(ScanTest, PageThatIsNoBitmapIsDroppedAndTheNextComesIn)
{
    script.badPageAt = 2;
    EXPECT_EQ(Scan(1), 2);
    EXPECT_EQ(Bitmaps().size(), 2u);
    EXPECT_EQ(undo->GetCurrUndoTimes(), 2);
}

TEST_F(ScanTest, SecondScanAsksForTheDeviceAgainWithTheLastOnePreselected)
{
    EXPECT_EQ(Scan(0), 3);
    int preselected = -1;
    ExpectModal<CDlgScanDevice>([&](CDlgScanDevice& d) {
        preselected = d.GetCurSel(CDlgScanDevice::IDC_DEVICES);
        d.PressButton(IDOK);
    });
    script.starts = 0;
    EXPECT_EQ(source->Acquire(), 3);
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(script.opened.size(), 2);
}

TEST_F(ScanTest, AccessLayerThatDoesNotStartLeavesTheSourceNotReady)
{
    script.initOk = false;
    CTwainSource src;
    EXPECT_FALSE(src.Open(view.get()));
    EXPECT_FALSE(src.IsReady());
    EXPECT_EQ(src.Acquire(), 0);
}

TEST(ScanPageToImage, FormatsAndDepths)
{
    struct Case
    {
        const char* name;
        ScanParams p;
        QByteArray data;
        QImage::Format format;
        QRgb first;
    } const cases[] = {
        {"gray 8", {ScanParams::GRAY, true, 2, 2, 1, 8}, QByteArray("\x10\x20", 2), QImage::Format_Grayscale8,
         qRgb(0x10, 0x10, 0x10)},
        {"gray 1, set is black", {ScanParams::GRAY, true, 1, 8, 1, 1}, QByteArray("\x80", 1),
         QImage::Format_Grayscale8, qRgb(0, 0, 0)},
        {"gray 16", {ScanParams::GRAY, true, 2, 1, 1, 16}, QByteArray("\xff\xff", 2), QImage::Format_Grayscale16,
         qRgb(255, 255, 255)},
        {"rgb 8", {ScanParams::RGB, true, 3, 1, 1, 8}, QByteArray("\xff\x00\x00", 3), QImage::Format_RGB888,
         qRgb(255, 0, 0)},
        {"rgb 16", {ScanParams::RGB, true, 6, 1, 1, 16}, QByteArray("\x00\x00\xff\xff\x00\x00", 6),
         QImage::Format_RGBX64, qRgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = ScanPageToImage(c.p, c.data, 254);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.format(), c.format);
        EXPECT_EQ(img.pixel(0, 0) | 0xff000000u, c.first);
        EXPECT_EQ(img.dotsPerMeterX(), 10000);
    }
    // Not a picture: a frame of a three-pass scan, a line shorter than its pixels, no data.
    EXPECT_TRUE(ScanPageToImage({ScanParams::RED, true, 1, 1, 1, 8}, QByteArray(1, 0), 100).isNull());
    EXPECT_TRUE(ScanPageToImage({ScanParams::RGB, true, 2, 1, 1, 8}, QByteArray(2, 0), 100).isNull());
    EXPECT_TRUE(ScanPageToImage({ScanParams::GRAY, true, 4, 4, 1, 8}, QByteArray(), 100).isNull());
}

// SANE's own test backend, alone in a configuration of the test's.
class SaneScanTest : public ScanTest
{
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        ASSERT_TRUE(workDir.writeFile("sane/dll.conf", "test\n"));
        m_old = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", workDir.filePath("sane").toLocal8Bit());
    }
    void TearDown() override
    {
        source.reset();
        if (m_old.isNull())
            qunsetenv("SANE_CONFIG_DIR");
        else
            qputenv("SANE_CONFIG_DIR", m_old);
        ScanTest::TearDown();
    }
    void UseSane(const QList<QPair<QByteArray, QByteArray>>& presets)
    {
        CTwainSource::SetSourceFactory([presets] {
            auto s = std::make_unique<CSaneScanSource>();
            s->SetOptionPresets(presets);
            return s;
        });
    }
    QByteArray m_old;
};

TEST_F(SaneScanTest, FlatbedPageComesInAtItsPhysicalSize)
{
    UseSane({{"resolution", "50"}});
    EXPECT_EQ(Scan(0), 1);
    const auto bmps = Bitmaps();
    ASSERT_EQ(bmps.size(), 1u);
    // The test device scans 80 x 100 mm by default.
    EXPECT_NEAR(bmps[0]->GetWidth(), 80, 1.0);
    EXPECT_NEAR(bmps[0]->GetHeight(), 100, 1.0);
    EXPECT_EQ(source->GetLastDevice(), QStringLiteral("test:0"));
}

TEST_F(SaneScanTest, FeederScansUntilItRunsOut)
{
    UseSane({{"resolution", "25"}, {"source", "Automatic Document Feeder"}});
    const int pages = Scan(1);
    EXPECT_GT(pages, 1);
    EXPECT_EQ(int(Bitmaps().size()), pages);
    EXPECT_EQ(undo->GetCurrUndoTimes(), pages);
}
