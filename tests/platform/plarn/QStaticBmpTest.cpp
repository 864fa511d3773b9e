#include "platform/plarn/QStaticBmp.h"
#include "tests/support/TolvexTest.h"

#include <QImage>

namespace {

class QStaticBmpTest : public TolvexTest
{
protected:
    QString Picture(const QString& name, QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = workDir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
};

TEST_F(QStaticBmpTest, FailedLoadKeepsThePictureAndSizeModeFitsTheControl)
{
    CQStaticBmp bmp;
    bmp.m_nSizeMode = CQStaticBmp::SIZE_TO_BITMAP;
    EXPECT_EQ(bmp.LoadBitmapsFile(workDir.filePath("missing.bmp")), 0);
    EXPECT_TRUE(bmp.GetBitmap().isNull());

    ASSERT_EQ(bmp.LoadBitmapsFile(Picture("a.bmp", {30, 20}, Qt::red)), 1);
    EXPECT_EQ(bmp.size(), QSize(30, 20));
    ASSERT_TRUE(workDir.writeFile("broken.bmp", "BM not really"));
    EXPECT_EQ(bmp.LoadBitmapsFile(workDir.filePath("broken.bmp")), 0);
    EXPECT_EQ(bmp.GetBitmap().size(), QSize(30, 20));

    // Drawn at its own size from the top-left corner.
    bmp.setFixedSize(50, 40);
    const QImage shown = bmp.grab().toImage();
    EXPECT_EQ(shown.pixelColor(29, 19), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(40, 30), QColor(Qt::red));

    // Kept size: the layout's, not the picture's.
    CQStaticBmp kept;
    kept.resize(70, 70);
    ASSERT_EQ(kept.LoadBitmapsFile(Picture("b.bmp", {10, 10}, Qt::blue)), 1);
    EXPECT_EQ(kept.size(), QSize(70, 70));
    EXPECT_EQ(kept.sizeHint(), QSize(10, 10));
}

} // namespace
