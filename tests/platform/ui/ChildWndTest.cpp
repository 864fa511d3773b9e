#include "platform/ui/ChildWnd.h"
#include "tests/support/TolvexTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class ChildWndTest : public TolvexTest
{
};

TEST_F(ChildWndTest, DisablesChildrenAndGivesGrandchildrenTheirStateBack)
{
    QWidget wnd;
    auto* layout = new QVBoxLayout(&wnd);
    auto* edit = new QLineEdit;
    auto* page = new QWidget;
    layout->addWidget(edit);
    layout->addWidget(page);
    auto* inner = new QLineEdit(page);
    auto* innerOff = new QLineEdit(page);
    innerOff->setEnabled(false);
    auto* owned = new QDialog(&wnd);   // a window of its own, not a child window

    gf_EnableAllChildWnd(&wnd, false);
    EXPECT_TRUE(wnd.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(owned->isEnabled());

    gf_EnableAllChildWnd(&wnd, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_FALSE(innerOff->isEnabled());

    gf_EnableAllChildWnd(nullptr, false);
}

} // namespace
