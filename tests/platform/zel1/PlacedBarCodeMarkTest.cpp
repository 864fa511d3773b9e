// A barcode placed with a new record's values, as the barcode command leaves it, marks a code a
// reader takes: what the simulated board marks, drawn with a 0.05 spot, decodes.

#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/SimBoard.h"
#include "platform/zel1/ZelDev.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TolvexTest.h"

using PlacedBarCodeMark = OneBoardTest;

TEST_F(PlacedBarCodeMark, ANewBarcodeOfEveryKindIsMarkedFilledAndScans)
{
    CFontMgr fm(FONTATTR_BARCODE);
    ASSERT_GT(fm.Create(QString(), false), 0);
    gf_SetFontMgr(&fm);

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
        PictureFrame frame;
        frame.window = text.GetBox();
        frame.window = Box2d(frame.window.x1 - 2, frame.window.y1 - 2, frame.window.x2 + 2, frame.window.y2 + 2);
        const QImage marked = MarkAndDraw(*dev, text, frame, 0.05);
        ASSERT_FALSE(marked.isNull());
        EXPECT_EQ(DecodePicture(marked, c.fmt), c.text);
    }
    gf_SetFontMgr(nullptr);
}
