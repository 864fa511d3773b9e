#include "app/DlgLogin.h"
#include "settings/DlgSysParam.h"
#include "platform/fennix/TolvexCfg.h"
#include "app/DlgImportVector.h"
#include "app/DlgOpenFile.h"
#include "core/DlgImportBmp.h"
#include "platform/fennix/DlgInputText.h"
#include "platform/fennix/QUserMgr.h"
#include "platform/fennix/Registry.h"
#include "platform/zel1/DlgSetCfg.h"
#include "tools/DlgPickByPen.h"
#include "properties/DlgBmpAdjust.h"
#include "properties/DlgBmpPowerMap.h"
#include "properties/DlgBmpScanParam.h"
#include "tests/support/TolvexTest.h"

#include <QAbstractScrollArea>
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

}  // namespace
