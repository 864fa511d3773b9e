#include "app/MainFrame.h"

#include "app/DlgSplash.h"
#include "app/MenuRouter.h"
#include "app/MyDocManager.h"
#include "app/RecentFileList.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "marking/MarkBar.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/CmdUI.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/Language.h"
#include "platform/fennix/NavCmdDlg.h"
#include "platform/fennix/QUser.h"
#include "platform/fennix/QUserMgr.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TlxFile.h"
#include "platform/fennix/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "settings/TwainSource.h"
#include "tools/NavPickDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimerEvent>
#include <QToolBar>

bool CMainFrame::s_bAutoSaving = false;

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tolvex2"));
    resize(1024, 768);
    m_pSplash = std::make_unique<CDlgSplash>();
}

CMainFrame::~CMainFrame()
{
    KillTimer();
    m_pSplash.reset();
    m_pTwainSource.reset();
    // The view and its services go first, with the frame still whole around them.
    if (m_pView) {
        CCmdMgr* cmds = gf_GetCmdMgr();
        if (cmds)
            cmds->SetStatusWnd(nullptr);
        m_pView->OnDestroy();
        delete m_pView;
        m_pView = nullptr;
    }
    if (gf_GetMainFrame() == this)
        gf_SetMainFrame(nullptr);
    if (const CTolvexCfg* cfg = gf_GetCfg(); cfg && !cfg->m_strExitProgram.isEmpty())
        CTolvexApp::RunProgram(cfg->m_strExitProgram);
    // The mark bar goes last: its destruction shuts the board down.
    if (m_pMarkBar) {
        m_pMarkBar->DestroyWindow();
        delete m_pMarkBar;
        m_pMarkBar = nullptr;
    }
}

int CMainFrame::OnCreate()
{
    gf_SetMainFrame(this);
    m_pSplash->Show(this);

    // The menu comes with the frame, before the view.
    m_pMenuRouter = new CMenuRouter(this);
    m_pMenuRouter->BuildMenus(menuBar());

    m_pView = new CTolvexView(this);
    setCentralWidget(m_pView);
    if (m_pView->OnCreate() != 0)
        return -1;

    // Seam: the five toolbars are built here.
    CreateStatusBar();
    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->SetStatusWnd(this);
        // The snap panes are written by the view's toggles only: fill them at start.
        m_pView->UpdateSnapStatus();
    }
    // Seam: the docking bars (object list, object property, mark parameter), their layout by
    // the docking-layout code and the plug-ins' bars come here.
    if (!CreateNavPanels())
        return -1;
    // Seam: the entity-window registration of the docking bars comes here.
    {
        // The mark bar, docked at the bottom; it opens the board once the message loop runs.
        auto* dock = new QDockWidget(this);
        dock->setObjectName(QStringLiteral("MarkBar"));
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setTitleBarWidget(new QLabel(dock));
        m_pMarkBar = new CMarkBar(dock);
        dock->setWidget(m_pMarkBar);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        if (!m_pMarkBar->Create(dock))
            return -1;
    }
    // Seam: the object-list visibility and the stored bar sizes come here.

    gf_SetClipboardFormat(QStringLiteral("Tolvex Clipboard Format 2x"));

    // The function keys of the mark bar.
    const struct { int key; void (CMainFrame::*handler)(); } keys[] = {
        {Qt::Key_F1, &CMainFrame::OnLightKey},
        {Qt::Key_F2, &CMainFrame::OnMarkKey},
        {Qt::Key_F3, &CMainFrame::OnParamKey},
    };
    for (const auto& k : keys) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(k.key));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, k.handler);
        addAction(action);
    }

    m_nAutoSaveTicks = 0;
    SetTimer(AUTOSAVE_PERIOD_MS);

    m_strFrameTitle = gf_Str(QStringLiteral("TITLE"), QString());
    if (m_strFrameTitle.isEmpty())
        m_strFrameTitle =
            gf_Str(QStringLiteral("TOLVEX"), QString()) + CTolvexApp::GetVersionString();
    if (m_pDoc)
        connect(m_pDoc, &CTolvexDoc::TitleChanged, this, &CMainFrame::UpdateTitle);
    UpdateTitle();

    // Seam: without the pen-parameter right the mark parameter bar's controls are disabled here.
    m_pMenuRouter->UpdateAll();
    return 0;
}

namespace {

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_FILE_SCANIMAGE = 32823;
constexpr int ID_APP_ABOUT = 57664;
// Template of the empty default navigation panel.
constexpr int IDD_NAV_DEFAULT = 172;

// Frame and application items whose targets are not part of the program yet: the toolbars, the
// docking bars. Their items stay, disabled.
constexpr int UNAVAILABLE_IDS[] = {59392, 32815, 32816, 32794, 32817, 32863};

} // namespace

bool CMainFrame::OnCmdMsg(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        if (m_pDocMgr)
            m_pDocMgr->OnFileNew();
        return true;
    case ID_FILE_OPEN:
        if (m_pDocMgr)
            m_pDocMgr->OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        if (m_pDoc)
            m_pDoc->OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        if (m_pDoc)
            m_pDoc->OnFileSaveAs();
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case ID_FILE_SCANIMAGE:
        OnScanImage();
        return true;
    case ID_APP_ABOUT:
        if (auto* app = qobject_cast<CTolvexApp*>(gf_GetWinApp()))
            app->OnAppAbout();
        return true;
    default:
        break;
    }
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OnOpenRecentFile(id - ID_FILE_MRU_FIRST);
        return true;
    }
    for (int u : UNAVAILABLE_IDS)
        if (u == id)
            return true;   // never enabled, so never run
    return false;
}

bool CMainFrame::OnUpdateCmdUI(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return false;
    switch (pCmdUI->m_nID) {
    case ID_FILE_SAVE:
        if (m_pDoc)
            m_pDoc->OnUpdateFileSave(pCmdUI);
        return true;
    case ID_FILE_SAVE_AS:
        if (m_pDoc)
            m_pDoc->OnUpdateFileSaveAs(pCmdUI);
        return true;
    case ID_VIEW_STATUS_BAR:
        pCmdUI->SetCheck(statusBar()->isVisibleTo(this) ? 1 : 0);
        return true;
    case ID_FILE_SCANIMAGE:
        pCmdUI->Enable(gf_HasRight(QUser::WORD_DRAWENTITY));
        return true;
    default:
        break;
    }
    if (pCmdUI->m_nID >= ID_FILE_MRU_FIRST && pCmdUI->m_nID <= ID_FILE_MRU_LAST) {
        OnUpdateRecentFileMenu(pCmdUI);
        return true;
    }
    for (int u : UNAVAILABLE_IDS) {
        if (u == pCmdUI->m_nID) {
            // Seam: the bars' toggles get their handlers here once they exist.
            pCmdUI->Enable(false);
            return true;
        }
    }
    return false;
}

void CMainFrame::OnOpenRecentFile(int index)
{
    if (!m_pRecentFiles || !m_pDocMgr)
        return;
    const QString path = m_pRecentFiles->GetAt(index);
    if (path.isEmpty())
        return;
    if (m_pDocMgr->OpenDocumentFile(path))
        return;
    // A document that is gone leaves the list; one that only failed this time (or whose open the
    // operator cancelled) stays. By path: a save before the open may have moved the entries.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        m_pRecentFiles->Remove(path);
}

void CMainFrame::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    const int index = pCmdUI->m_nID - ID_FILE_MRU_FIRST;
    const int count = m_pRecentFiles ? m_pRecentFiles->GetCount() : 0;
    if (count == 0 && index == 0) {
        pCmdUI->SetText(gf_Str(QStringLiteral("MENU_FILE_MRU_FILE1"), QStringLiteral("Recent File")));
        pCmdUI->Enable(false);
        return;
    }
    // An entry past the end has no text; the menu does not show it.
    pCmdUI->SetText(index < count ? m_pRecentFiles->GetMenuText(index) : QString());
    pCmdUI->Enable(index < count);
}

bool CMainFrame::CreateNavPanels()
{
    auto* strip = new QToolBar(this);
    strip->setObjectName(QStringLiteral("NavigationPanels"));
    strip->setMovable(false);
    strip->setFloatable(false);
    strip->toggleViewAction()->setVisible(false);
    // Holds the panels, one shown at a time.
    auto* panels = new QWidget(strip);
    auto* layout = new QHBoxLayout(panels);
    layout->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(panels);
    addToolBar(Qt::TopToolBarArea, strip);

    m_pNavDefault = new CNavCmdDlg(IDD_NAV_DEFAULT);
    if (!m_pNavDefault->Create(panels, IDD_NAV_DEFAULT, 0, ID_NAV_DEFAULT))
        return false;
    layout->addWidget(m_pNavDefault);
    m_pNavPick = new CNavPickDlg;
    if (!m_pNavPick->Create(panels, CNavPickDlg::IDD, 0, ID_NAV_PICK))
        return false;
    layout->addWidget(m_pNavPick);
    // Seam: the panels of NODE, DRAWPOINT, OFFSET and RESORT are created here, in this order,
    // once they exist.
    // "PICK" runs at start, so only its panel is shown.
    m_pNavDefault->hide();
    layout->addStretch(1);
    // The strip keeps its height when an empty panel shows, so the view does not jump.
    panels->setMinimumHeight(m_pNavPick->sizeHint().height());

    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->SetDefaultNavDlg(m_pNavDefault);
        cmds->CmdAttachNavWindow(QStringLiteral("PICK"), m_pNavPick);
        // Seam: the other panels are bound to their commands here once they exist.
    }
    return true;
}

void CMainFrame::UpdateBars()
{
    if (m_pNavPick)
        m_pNavPick->UpdateDialogControls();
}

void CMainFrame::UpdateTitle()
{
    const QString doc = m_pDoc ? m_pDoc->GetTitle() : QString();
    setWindowTitle(doc.isEmpty() ? m_strFrameTitle : m_strFrameTitle + QStringLiteral(" - ") + doc);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    for (int i = 0; i < STATUS_PANE_COUNT; ++i) {
        m_panes[i] = new QLabel(bar);
        if (i == 0)
            bar->addWidget(m_panes[i], 1);   // the message pane takes the free width
        else
            bar->addPermanentWidget(m_panes[i]);
    }
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane >= 0 && pane < STATUS_PANE_COUNT && m_panes[pane])
        m_panes[pane]->setText(text);
}

QString CMainFrame::GetPaneText(int pane) const
{
    if (pane >= 0 && pane < STATUS_PANE_COUNT && m_panes[pane])
        return m_panes[pane]->text();
    return QString();
}

void CMainFrame::SetTimer(int ms)
{
    m_autoSaveTimer.start(ms, this);
}

void CMainFrame::KillTimer()
{
    m_autoSaveTimer.stop();
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_autoSaveTimer.timerId())
        OnTimer(AUTOSAVE_TIMER);
    else
        QMainWindow::timerEvent(event);
}

void CMainFrame::OnTimer(int id)
{
    if (s_bAutoSaving)
        return;
    if (id == AUTOSAVE_TIMER) {
        const CTolvexCfg* cfg = gf_GetCfg();
        const int interval = cfg ? cfg->m_nAutoSaveInterval : 0;
        if (++m_nAutoSaveTicks >= interval) {
            m_nAutoSaveTicks = 0;
            if (cfg && cfg->m_bAutoSave) {
                if (!gf_GetUndoMgr() || !m_pView || gf_GetActiveWnd() != m_pView || !m_pDoc
                    || !m_pDoc->IsModified())
                    return;
                KillTimer();
                s_bAutoSaving = true;
                CCmdMgr* cmds = gf_GetCmdMgr();
                const QString tip = cmds ? cmds->GetTip() : QString();
                if (cmds)
                    cmds->ShowTip(gf_Str(QStringLiteral("AUTOSAVEFILE"),
                                         QStringLiteral("Auto Saving file...")), 1);
                AutoSave();
                if (cmds)
                    cmds->ShowTip(tip, 1);
                SetTimer(AUTOSAVE_PERIOD_MS);
            }
        }
    }
    s_bAutoSaving = false;
}

QString CMainFrame::AutoSaveFileName() const
{
    return QStringLiteral("AUTOSAVE.")
           + gf_Str(QStringLiteral("FILESUFFIX"), QStringLiteral("TLX"));
}

bool CMainFrame::AutoSave()
{
    const QString name = AutoSaveFileName();
    QStringList tried;
    const auto save = [&](const QString& path) {
        if (SaveTlxFile(path, QString(), QString(), QString(), CTolvexDoc::SAVE_FLAGS_DEFAULT)
            != TLXF_OK) {
            tried << path;
            return false;
        }
        m_strLastAutoSave = path;
        m_bAutoSaveFailReported = false;
        return true;
    };
    if (save(gf_GetWorkPath() + name))
        return true;
    // A work folder that takes no file (an installed program) must not lose the safety copy.
    const QString dir = m_strFallbackDir.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                            : m_strFallbackDir;
    if (!dir.isEmpty() && QDir().mkpath(dir) && save(QDir(dir).filePath(name)))
        return true;
    if (!m_bAutoSaveFailReported) {
        m_bAutoSaveFailReported = true;
        MessageBox(this, gf_Str(QStringLiteral("AUTOSAVEFAIL"), QStringLiteral("Auto save failed:"))
                             + QStringLiteral("\n") + tried.join(QStringLiteral("\n")));
    }
    return false;
}

bool CMainFrame::OnClose()
{
    const CFennix* fennix = gf_GetFennix();
    if (fennix && fennix->GetModifyFlag() && m_pDoc)
        m_pDoc->SetModifiedFlag(true);
    if (m_pDocMgr)
        return m_pDocMgr->SaveAllModified();
    return !m_pDoc || m_pDoc->SaveModified();
}

bool CMainFrame::event(QEvent* event)
{
    // Status tips go to the first pane, never over the panes as a temporary message.
    if (event->type() == QEvent::StatusTip) {
        OnStatusTip(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    KillTimer();
    // Seam: the bar sizes and the dock state are stored here under "BarState".
    event->accept();
}

void CMainFrame::OnLightKey()
{
    if (m_pMarkBar)
        m_pMarkBar->OnLight();
}

void CMainFrame::OnMarkKey()
{
    if (m_pMarkBar)
        m_pMarkBar->OnMark();
}

void CMainFrame::OnParamKey()
{
    // The mark bar checks the device-parameter right itself.
    if (m_pMarkBar)
        m_pMarkBar->OnParam();
}

void CMainFrame::OnScanImage()
{
    if (!m_pTwainSource) {
        m_pTwainSource = std::make_unique<CTwainSource>();
        m_pTwainSource->Open(this);
        if (!m_pTwainSource->IsReady()) {
            // The source stays: the next scan goes straight to the acquisition.
            MessageBox(this, QStringLiteral("Unable to load valid Twain Driver"), QString(), MB_OK);
            return;
        }
    }
    m_pTwainSource->Acquire();
}

