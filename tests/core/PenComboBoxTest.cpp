#include "core/PenComboBox.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/drawing/PenBox.h"
#include "platform/fennix/config/Registry.h"
#include "tests/support/TolvexTest.h"

#include <QImage>
#include <QPainter>

namespace {

class PenComboBoxTest : public TolvexTest
{
protected:
    void SetUp() override
    {
        TolvexTest::SetUp();
        gf_SetFennix(&fennix);
        fennix.GetPenBox()->SetColor(3, 0xff10c020);
        for (int i = 0; i < CPenBox::PEN_COUNT; ++i)
            combo.addItem(QString::number(i));
    }
    void TearDown() override
    {
        gf_SetFennix(nullptr);
        TolvexTest::TearDown();
    }
    // One item drawn into a white image 80 x h.
    QImage Draw(const PenItemDraw& d, bool* drawn = nullptr)
    {
        QImage img(80, d.rect.height(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        const bool r = combo.DrawItem(p, d);
        if (drawn)
            *drawn = r;
        return img;
    }

    CFennix fennix;
    CPenComboBox combo;
};

TEST_F(PenComboBoxTest, ItemShowsThePensColourOnTheWindowColour)
{
    PenItemDraw d;
    d.rect = QRect(0, 0, 80, 16);
    d.item = 3;
    const QImage img = Draw(d);
    const QRect sw = CPenComboBox::SwatchRect(d.rect);
    EXPECT_EQ(sw, QRect(2, 2, 14, 12));
    EXPECT_EQ(img.pixel(sw.center()), 0xff10c020u);
    EXPECT_EQ(QColor(img.pixel(70, 1)), combo.palette().color(QPalette::Active, QPalette::Base));

    // Disabled: the swatch in the inactive text colour.
    d.disabled = true;
    const QImage off = Draw(d);
    EXPECT_EQ(QColor(off.pixel(sw.center())), combo.palette().color(QPalette::Disabled, QPalette::WindowText));
}

TEST_F(PenComboBoxTest, NothingDrawnWithoutThePen)
{
    for (int item : {-1, 256}) {
        SCOPED_TRACE(item);
        PenItemDraw d;
        d.rect = QRect(0, 0, 80, 16);
        d.item = item;
        bool drawn = true;
        const QImage img = Draw(d, &drawn);
        EXPECT_FALSE(drawn);
        EXPECT_EQ(img.pixel(8, 8), 0xffffffffu);
    }
}

TEST_F(PenComboBoxTest, SwatchWidthFollowsTheItemHeight)
{
    struct Case { int height, width; };
    for (const Case& c : {Case{4, 2}, Case{3, 1}, Case{1, 1}, Case{0, 1}, Case{20, 18}}) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(CPenComboBox::SwatchRect(QRect(0, 0, 50, c.height)).width(), c.width);
    }
}

TEST_F(PenComboBoxTest, ClosedComboAndSwatchButtonRenderOffscreen)
{
    combo.resize(120, 24);
    combo.setCurrentIndex(3);
    const QImage shot = combo.grab().toImage();
    bool found = false;
    for (int x = 0; x < shot.width() && !found; ++x)
        for (int y = 0; y < shot.height() && !found; ++y)
            found = shot.pixel(x, y) == 0xff10c020u;
    EXPECT_TRUE(found) << "the current pen's swatch is shown";

    CColorSwatchButton button;
    EXPECT_EQ(button.GetColor(), 0xff000000u);
    button.SetColor(0xff2040ffu);
    button.resize(20, 20);
    const QImage b = button.grab().toImage();
    EXPECT_EQ(b.pixel(0, 0), 0xff2040ffu);
    EXPECT_EQ(b.pixel(19, 19), 0xff2040ffu);

    QImage item(20, 20, QImage::Format_RGB32);
    item.fill(Qt::white);
    QPainter p(&item);
    button.DrawItem(p, item.rect(), false);
    p.end();
    EXPECT_EQ(item.pixel(10, 10), 0xff2040ffu);
    EXPECT_NE(item.pixel(0, 0), 0xff2040ffu);   // the frame
}

} // namespace
