#include "tests/support/AppTest.h"

#include "app/MainFrame.h"
#include "app/TolvexView.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "settings/DlgSysParam.h"
#include "settings/SysGeneralPage.h"
#include "tests/support/SocketRoom.h"
#include "tests/support/UiScripts.h"
#include "marking/MarkBar.h"
#include "platform/fennix/model/Entity.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/config/Registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The file association's database as a program's first start compiled it, once per test
// program: every later test's first start would run update-mime-database again, a process of
// its own each time, to make the same files.
QString KeptMime()
{
    static QTemporaryDir kept(QDir::tempPath() + QStringLiteral("/tolvex-mime-XXXXXX"));
    return kept.isValid() ? kept.filePath(QStringLiteral("mime")) : QString();
}

bool IsCompiledMime(const QString& mime)
{
    return QFileInfo::exists(mime + QStringLiteral("/mime.cache"));
}

void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = to + '/' + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
    }
}

} // namespace

void AppTest::KeepCompiledMime(const QString& dataHome)
{
    const QString kept = KeptMime(), made = dataHome + QStringLiteral("/mime");
    if (!kept.isEmpty() && !IsCompiledMime(kept) && IsCompiledMime(made))
        CopyFolder(made, kept);
}

void AppTest::PutCompiledMime(const QString& dataHome)
{
    if (const QString kept = KeptMime(); !kept.isEmpty() && IsCompiledMime(kept))
        CopyFolder(kept, dataHome + QStringLiteral("/mime"));
}

void AppTest::SetUp()
{
    TolvexTest::SetUp();
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", workDir.filePath("xdg-data").toUtf8());
    qputenv("XDG_CONFIG_HOME", workDir.filePath("xdg-config").toUtf8());
    PutCompiledMime(workDir.filePath("xdg-data"));
}

void AppTest::TearDown()
{
    while (!m_apps.empty())
        m_apps.pop_back();
    KeepCompiledMime(qEnvironmentVariable("XDG_DATA_HOME"));
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    if (m_bRuntimeKept)
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    m_bRuntimeKept = false;
    m_pShortRuntime.reset();
    TolvexTest::TearDown();
}

void AppTest::KeepRuntimeInWorkDir()
{
    if (!m_bRuntimeKept)
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    m_bRuntimeKept = true;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(RuntimeFolderWithRoom(workDir.path(), m_pShortRuntime)));
}

void AppTest::Pump()
{
    for (int i = 0; i < 6; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

CEntity* AppTest::AddPicked(CEntity* e)
{
    CFennix* dm = gf_GetFennix();
    dm->BeginUndo("add");
    e->UD_AddToChildTail(dm);
    dm->EndUndo();
    dm->BeginPick();
    dm->ResetPickParam();
    dm->PickEntity(e, 1);
    dm->EndPick();
    return e;
}

CTolvexApp* AppTest::StartWithBoard(const std::function<void()>& beforeBoard)
{
    CTolvexApp* app = NewApp();
    if (!app->InitInstance() || !app->GetMainFrame())
        return nullptr;
    if (beforeBoard)
        beforeBoard();
    CMarkBar* bar = app->GetMainFrame()->GetMarkBar();
    if (!bar)
        return nullptr;
    for (int i = 0; i < 100 && !bar->IsStarted(); ++i)
        QCoreApplication::processEvents();
    return bar->IsStarted() ? app : nullptr;
}

void AppTest::SwitchUnit(int unit)
{
    ASSERT_FALSE(m_apps.empty());
    ExpectModal<CDlgSysParam>([unit](CDlgSysParam& d) {
        d.GetPage(CDlgSysParam::PAGE_GENERAL)->SelectItem(CSysGeneralPage::IDC_UNIT, unit);
        d.PressButton(IDOK);
    });
    m_apps.back()->GetMainFrame()->GetActiveView()->OnCmdMsg(32813);
    ASSERT_EQ(gf_GetCfg()->m_nUnitType, unit);
}
