#include "app/DlgLogin.h"
#include "app/MainFrame.h"
#include "app/ObjectPropertyBar.h"
#include "app/UnitChange.h"
#include "commands/DlgTransform.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntCircle2d.h"
#include "platform/fennix/fill/EntHatchGroup.h"
#include "platform/fennix/model/EntRect2d.h"
#include "platform/fennix/fill/EntSpiralHatchGroup.h"
#include "platform/fennix/text/EntSuperText.h"
#include "platform/fennix/model/Fennix.h"
#include "tests/support/AppTest.h"
#include "tests/support/ControlsInSight.h"
#include "settings/DlgSysParam.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "app/DlgImportVector.h"
#include "app/DlgOpenFile.h"
#include "core/DlgImportBmp.h"
#include "platform/fennix/text/DlgInputText.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/zel1/DlgSetCfg.h"
#include "tools/DlgPickByPen.h"
#include "properties/DlgBmpAdjust.h"
#include "properties/DlgBmpPowerMap.h"
#include "properties/DlgBmpScanParam.h"
#include "tests/support/TolvexTest.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <functional>

namespace {

// Why a shown dialog hides some of its controls; empty when it shows them all: no scroll area
// of a page scrolls and every visible control lies inside the dialog, on every tab.
QString HiddenControls(QDialog& d)
{
    d.show();
    QCoreApplication::processEvents();
    const auto check = [&d]() -> QString {
        for (const QScrollArea* area : d.findChildren<QScrollArea*>()) {
            if (area->isVisible()
                && (area->verticalScrollBar()->isVisible() || area->horizontalScrollBar()->isVisible()))
                return "a page scrolls";
        }
        for (const QWidget* w : d.findChildren<QWidget*>()) {
            // Popups are windows of their own; what a scroll bar of a list shows is the list's.
            if (w->window() != &d || !w->isVisible() || qobject_cast<const QScrollBar*>(w))
                continue;
            const QRect inDialog(w->mapTo(&d, QPoint(0, 0)), w->size());
            if (!d.rect().contains(inDialog))
                return QString("%1 \"%2\" lies outside the dialog")
                    .arg(w->metaObject()->className(), w->objectName());
        }
        return QString();
    };
    if (auto* tabs = d.findChild<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            const QString why = check();
            if (!why.isEmpty())
                return tabs->tabText(i) + ": " + why;
        }
        return QString();
    }
    return check();
}

class DialogSizeTest : public TolvexTest
{};

TEST_F(DialogSizeTest, DialogsShowAllTheirControlsOnALaptopScreen)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768))
        << "the test runs on the 1366 x 768 offscreen screen";
    QUserMgr users;
    users.SetDefault(QString());
    gf_SetUserMgr(&users);

    const auto script = [](QDialog& d) {
        SCOPED_TRACE(d.metaObject()->className());
        EXPECT_EQ(HiddenControls(d), QString());
        d.reject();
    };
    const struct
    {
        const char* name;
        std::function<void()> open;
    } dialogs[] = {
        {"board settings", [] {
             ZelCfg cfg;
             gf_InitZelCfg(cfg);
             gf_DlgSetCfg(0, nullptr, cfg, nullptr);
         }},
        {"login", [] { CDlgLogin().DoModal(); }},
        {"pick by pen", [] { CDlgPickByPen().DoModal(); }},
        {"input text", [] {
             QString value;
             gf_DlgInputOne(value, "Caption", "Label", "Note");
         }},
        {"document open", [] { CDlgOpenFile(true).DoModal(); }},
        {"document save", [] { CDlgOpenFile(false).DoModal(); }},
        {"bitmap import", [] { CDlgImportBmp().DoModal(); }},
        {"bitmap adjust", [] {
             const CDIB pic(QImage(300, 200, QImage::Format_RGB32));
             CDlgBmpAdjust d;
             d.m_pImage = &pic;
             d.m_bLighten = 1;
             d.DoModal();
         }},
        {"bitmap scan parameters", [] { CDlgBmpScanParam().DoModal(); }},
        {"bitmap power map", [] { CDlgBmpPowerMap().DoModal(); }},
        {"vector import", [] { CDlgImportVector().DoModal(); }},
        {"system parameter", [] {
             CTolvexCfg cfg;
             CDlgSysParam d;
             d.m_pCfg = &cfg;
             d.DoModal();
         }},
    };
    for (const auto& dlg : dialogs) {
        SCOPED_TRACE(dlg.name);
        CUiScript::PushModal([&script](QDialog* d) { script(*d); });
        dlg.open();
        ExpectUiScriptsUsed();
    }
    gf_SetUserMgr(nullptr);
}

// The whole program on the 1366 x 768 screen.
class WindowSizeTest : public AppTest
{
protected:
    CMainFrame* Start()
    {
        app = NewApp();
        EXPECT_TRUE(app->InitInstance());
        Pump();
        return app->GetMainFrame();
    }

    CTolvexApp* app = nullptr;
};

TEST_F(WindowSizeTest, PickedPagesNeverGrowTheMainWindowAndShowAllTheirControls)
{
    const struct
    {
        const char* name;
        std::function<CEntity*()> make;
    } kinds[] = {
        // Numbers of three digits before the point, and a minus.
        {"rectangle", [] { return new CEntRect2d(Pt2d(-220, -215), Pt2d(220, 215)); }},
        {"circle", [] { return new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)); }},
        {"hatch", [] {
             auto* h = new CEntHatchGroup;
             (new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)))->InsertToChildTail(h);
             h->UpdateBox();
             return h;
         }},
        {"spiral", [] {
             auto* s = new CEntSpiralHatchGroup(CSpiralHatchParam());
             (new CEntCircle2d(Pt2d(0, 0), Pt2d(5, 0)))->InsertToChildTail(s);
             s->UpdateBox();
             return s;
         }},
        {"text", [] {
             auto* t = new CEntSuperText;
             t->m_nSpaceMode = 1;
             t->m_dSpaceDist = 3;
             t->RebuildAllStrCurve();
             t->UpdateBox(UPDATEBOX_SELF);
             return t;
         }},
    };
    // The window as the operator leaves it, and maximised on the small screen.
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "1600 x 1000");
        CMainFrame* frame = Start();
        ASSERT_NE(frame, nullptr);
        if (!maximised) {
            frame->showNormal();
            frame->resize(1600, 1000);
            Pump();
        }
        const QSize opened = frame->size();
        if (maximised)
            EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(frame->frameGeometry()));
        else
            EXPECT_EQ(opened, QSize(1600, 1000));
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.name);
            AddPicked(kind.make());
            Pump();
            EXPECT_EQ(frame->size(), opened);
            EXPECT_EQ(ControlsOutOfSight(*frame), QString());
            if (!maximised) {
                // The same numbers in inches.
                CFennix* dm = gf_GetFennix();
                ASSERT_EQ(ChangeAllUnitTo(gf_GetCfg(), dm, 1), 1);
                dm->SendUnitChanged();
                Pump();
                EXPECT_EQ(ControlsOutOfSight(*frame), QString()) << "in inches";
                ASSERT_EQ(ChangeAllUnitTo(gf_GetCfg(), dm, 0), 1);
                dm->SendUnitChanged();
                Pump();
            }
            // The bar as narrow as the operator can make it.
            frame->resizeDocks({frame->GetObjectPropertyBar()}, {1}, Qt::Horizontal);
            Pump();
            EXPECT_EQ(frame->size(), opened);
            EXPECT_EQ(ControlsOutOfSight(*frame), QString()) << "at the narrowest";
        }
        app->ExitInstance();
    }
}

TEST_F(WindowSizeTest, TransformPanelShowsEveryPageWholeAtItsOpeningSize)
{
    ASSERT_NE(Start(), nullptr);
    AddPicked(new CEntRect2d(Pt2d(0, 0), Pt2d(10, 5)));
    gf_GetCmdMgr()->Run("TRANSFORM", 0);
    Pump();
    CDlgTransform* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<CDlgTransform*>(w))
            panel = t;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const QSize opened = panel->size();
    const int buttons[] = {CDlgTransform::IDC_POSITION, CDlgTransform::IDC_ROTATE, CDlgTransform::IDC_SCALE,
                           CDlgTransform::IDC_SIZE, CDlgTransform::IDC_SHEAR};
    for (int id : buttons) {
        SCOPED_TRACE(id);
        panel->PressButton(id);
        Pump();
        EXPECT_EQ(panel->size(), opened) << "the panel keeps its size";
        EXPECT_EQ(ControlsOutOfSight(*panel), QString());
    }
    app->ExitInstance();
}

}  // namespace
