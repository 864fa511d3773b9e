// A barcode placed with a new record's values, as the barcode command leaves it, marks a code a
// reader takes: what the simulated board marks, drawn with a 0.05 spot, decodes.

#include "platform/fennix/EntSuperText.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/FontMgr.h"
#include "platform/fennix/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

#include <QImage>
#include <QPainter>
#include <ZXing/ReadBarcode.h>

#include <memory>
#include <vector>

namespace {

// The laser-on moves of the trace drawn with a round spot of the given diameter (mm), dark on
// light, px pixels per mm, with a margin of light around them.
QImage DrawMarked(const std::vector<SimTraceRec>& trace, double spot, double px)
{
    struct Seg { QPointF a, b; };
    std::vector<Seg> segs;
    QPointF at;
    bool on = false;
    QRectF box;
    for (const SimTraceRec& r : trace) {
        const QPointF p(r.m_dX, r.m_dY);
        switch (r.m_nKind) {
        case SIMTR_LASERON: on = true; break;
        case SIMTR_LASEROFF: on = false; break;
        case SIMTR_JUMP: at = p; break;
        case SIMTR_MARK:
            if (on) {
                segs.push_back({at, p});
                box = box.united(QRectF(at, p).normalized().adjusted(-1e-6, -1e-6, 1e-6, 1e-6));
            }
            at = p;
            break;
        default: break;
        }
    }
    const double margin = 2.0;
    box.adjust(-margin, -margin, margin, margin);
    QImage img(int(box.width() * px), int(box.height() * px), QImage::Format_Grayscale8);
    img.fill(255);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, spot * px, Qt::SolidLine, Qt::RoundCap));
    auto map = [&](const QPointF& q) { return QPointF((q.x() - box.left()) * px, (box.bottom() - q.y()) * px); };
    for (const Seg& s : segs)
        painter.drawLine(map(s.a), map(s.b));
    painter.end();
    return img;
}

std::string Decode(const QImage& img, ZXing::BarcodeFormat fmt)
{
    ZXing::DecodeHints hints;
    hints.setFormats(fmt);
    hints.setTryHarder(true);
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

}  // namespace

TEST(PlacedBarCodeMark, ANewBarcodeOfEveryKindIsMarkedFilledAndScans)
{
    TestWorkDir workDir;
    CFontMgr fm(FONTATTR_BARCODE);
    ASSERT_GT(fm.Create(QString(), false), 0);
    gf_SetFontMgr(&fm);
    auto fennix = std::make_unique<CFennix>();
    gf_SetFennix(fennix.get());
    std::vector<std::unique_ptr<CZelDev>> devs;
    ASSERT_TRUE(OpenSimBoards(workDir, 1, devs));
    CZelDev* dev = devs[0].get();
    ASSERT_EQ(dev->InitZel(0, 0), 0);

    using F = ZXing::BarcodeFormat;
    struct Case { const char* type; const char* text; F fmt; };
    const Case cases[] = {
        {"Code 39", "TOLVEX", F::Code39},
        {"Code 128Optimized", "Tolvex 128", F::Code128},
        {"QRCODE", "Tolvex QR", F::QRCode},
        {"DATAMATRIX", "Tolvex DM", F::DataMatrix},
        {"PDF417", "Tolvex PDF417", F::PDF417},
        {"AZTECCODE", "Tolvex Aztec", F::Aztec},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // What the barcode command leaves: the type's font and a record of its name alone.
        CEntSuperText text;
        text.m_font.m_nFontID = fm.GetFontID(QString::fromLatin1(c.type));
        ASSERT_GE(text.m_font.m_nFontID, 0);
        text.m_strBarCodeFont = QString::fromLatin1(c.type);
        text.m_strText = QString::fromLatin1(c.text);
        text.m_ptPos = Pt2d(-10, -5);
        ASSERT_GT(text.RebuildAllStrCurve(), 0);
        dev->GetSimBoard()->ClearTrace();
        ASSERT_EQ(dev->StartList(0), 0);
        ASSERT_EQ(dev->MarkEnt(&text, 0, 0.0, 0.0, nullptr), 0);
        ASSERT_EQ(dev->WaitForMarkFinish(), 0);
        const QImage marked = DrawMarked(TraceOf(*dev->GetSimBoard(), {SIMTR_JUMP, SIMTR_MARK, SIMTR_LASERON, SIMTR_LASEROFF}), 0.05, 40.0);
        EXPECT_EQ(Decode(marked, c.fmt), c.text);
    }

    CloseSimBoards(devs);
    gf_SetFennix(nullptr);
    gf_SetFontMgr(nullptr);
}
