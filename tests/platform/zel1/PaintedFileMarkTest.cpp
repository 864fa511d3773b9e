// An imported file that says how it is painted, hatched and marked on the simulated board: the
// trace covers what the file paints dark and nothing it leaves empty or never shows.

#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/vector/EntVectorFile.h"
#include "tests/support/MarkedPicture.h"
#include "tests/support/SimBoards.h"
#include "tests/support/TestWorkDir.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kSpot = 0.05;

// An invisible page-sized frame, a black disc and a white bar across it, 6 mm square (a user
// unit is 0.2 mm, Y down).
const char* const SVG = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="6mm" height="6mm" viewBox="0 0 30 30">
  <rect x="0" y="0" width="30" height="30" style="fill:none;opacity:0"/>
  <circle cx="15" cy="15" r="12"/>
  <rect x="2" y="13" width="26" height="4" fill="#ffffff"/>
</svg>)svg";

class PaintedFileMarkTest : public OneBoardTest
{
protected:
    // The file imported (user unit (u, v) at (u, -v) / 5) and hatched with lines closer than the
    // spot, its outlines marked after the lines.
    std::unique_ptr<CEntHatchGroup> Hatched()
    {
        EXPECT_TRUE(m_dir.writeFile(QStringLiteral("painted.svg"), SVG));
        auto* file = new CEntVectorFile;
        EXPECT_EQ(file->ImportFile(m_dir.filePath(QStringLiteral("painted.svg"))), 1);
        auto hatch = std::make_unique<CEntHatchGroup>();
        hatch->m_nMarkContour = 1;
        CHatchParam& b = hatch->m_hatchParam[0];
        b.m_bEnable = 1;
        b.m_dAngle = 0;
        b.m_dLineDist = 0.04;
        b.m_dBoardStep = 0.0;
        file->InsertToChildTail(hatch.get());
        hatch->UpdateBox(UPDATEBOX_TREE);
        hatch->ReHatchFill();
        return hatch;
    }

    TestWorkDir m_dir;
};

} // namespace

TEST_F(PaintedFileMarkTest, MarksWhatTheFilePaintsDark)
{
    PictureFrame frame;
    frame.window = Box2d(-0.5, -6.5, 6.5, 0.5);
    frame.pxPerUnit = 100;
    const auto pixel = [&frame](const Pt2d& p) {
        return QPointF((p.x - frame.window.x1) * frame.pxPerUnit, (frame.window.y2 - p.y) * frame.pxPerUnit);
    };
    const QImage marked = MarkAndDraw(*dev, *Hatched(), frame, kSpot);
    ASSERT_FALSE(marked.isNull());
    // The disc less the bar (whose outline is marked too, a spot wide, where it leaves the disc).
    std::vector<Pt2d> disc;
    for (int k = 0; k < 720; ++k)
        disc.emplace_back(3 + 2.4 * std::cos(k * std::numbers::pi / 360), -3 + 2.4 * std::sin(k * std::numbers::pi / 360));
    QImage want = DrawFilled({disc}, frame);
    QPainter p(&want);
    p.fillRect(QRectF(pixel(Pt2d(0.4, -2.6)), pixel(Pt2d(5.6, -3.4))), Qt::white);
    p.end();
    // Within the spot's half width along every edge.
    EXPECT_LT(DarkMismatch(marked, want), 0.1);
    // The invisible frame is not marked.
    for (const Pt2d& onFrame : {Pt2d(3, 0), Pt2d(0, -3), Pt2d(6, -1), Pt2d(3, -6)})
        EXPECT_GT(qGray(marked.pixel(pixel(onFrame).toPoint())), 128) << onFrame.x << ", " << onFrame.y;
}
