#include "app/MainFrame.h"
#include "platform/zel1/JobSave.h"

#include "app/DlgSplash.h"
#include "app/ImageToolBar.h"
#include "app/MenuRouter.h"
#include "app/ObjectListBar.h"
#include "app/ObjectPropertyBar.h"
#include "app/MyDocManager.h"
#include "app/RecentFileList.h"
#include "app/TolvexApp.h"
#include "app/TolvexDoc.h"
#include "app/TolvexView.h"
#include "commands/NavPointDlg.h"
#include "commands/NavOffsetDlg.h"
#include "commands/NavResortDlg.h"
#include "core/BarStyles.h"
#include "core/ToolBarImages.h"
#include "marking/MarkBar.h"
#include "marking/MarkZBar.h"
#include "marking/DlgPenParam.h"
#include "marking/PenParamBar.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/command/NavCmdDlg.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/model/TlxFile.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalScope.h"
#include "settings/TwainSource.h"
#include "tools/NavPickDlg.h"
#include "tools/NavNodeDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimerEvent>
#include <QToolBar>

bool CMainFrame::s_bAutoSaving = false;

namespace {

// The profile section of the bar sizes and the stored bar ids.
const QString BAR_STATE = QStringLiteral("BarState");

} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tolvex2"));
    resize(1024, 768);
    m_pSplash = std::make_unique<CDlgSplash>();
}

CMainFrame::~CMainFrame()
{
    if (m_bBarsCreated) {
        CSizingControlBar::StoreAllBarSizes(this, BAR_STATE);
        SaveBarState(BAR_STATE);
    }
    // The docking bars show the entities of the view's document, which goes next; later events
    // (the mark bar's shut-down waits on the board) must find no bar holding them.
    for (CEntityWnd* wnd : std::initializer_list<CEntityWnd*>{m_pObjectListBar, m_pObjectPropertyBar,
                                                              m_pPenParamBar})
        if (wnd)
            gf_RemoveEntityWnd(wnd);
    delete m_pObjectListBar;
    m_pObjectListBar = nullptr;
    delete m_pObjectPropertyBar;
    m_pObjectPropertyBar = nullptr;
    delete m_pPenParamBar;
    m_pPenParamBar = nullptr;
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

    m_pViewHost = new QMainWindow(this);
    m_pViewHost->setWindowFlags(Qt::Widget);
    m_pView = new CTolvexView(m_pViewHost);
    m_pViewHost->setCentralWidget(m_pView);
    setCentralWidget(m_pViewHost);
    if (m_pView->OnCreate() != 0)
        return -1;
    m_pMenuRouter->AddPlugMenus(menuBar());

    if (!CreateToolBars())
        return -1;
    CreateStatusBar();
    AddControlBar(AFX_IDW_STATUS_BAR, statusBar());
    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->SetStatusWnd(this);
        // The snap panes are written by the view's toggles only: fill them at start.
        m_pView->UpdateSnapStatus();
    }
    if (!CreateDockingBars())
        return -1;
    LayoutBars(CTolvexApp::GetFaceType());
    if (!CreateNavPanels())
        return -1;
    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->AddEntityWnd(m_pObjectListBar);
        cmds->AddEntityWnd(m_pObjectPropertyBar);
        cmds->AddEntityWnd(m_pPenParamBar);
    }
    {
        // The mark bar, docked at the bottom; it opens the board once the message loop runs.
        auto* dock = new QDockWidget(this);
        dock->setObjectName(QStringLiteral("MarkBar"));
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setTitleBarWidget(new QLabel(dock));
        // A head on a motor Z axis gets the Z bar (custom.ini [TOLVEX_FORZ] ZMARKBAR).
        CQIniFile custom(gf_GetWorkFile(QStringLiteral("Custom.ini")));
        custom.ReadFile();
        if (custom.GetValue(QStringLiteral("TOLVEX_FORZ"), QStringLiteral("ZMARKBAR")).toInt() != 0)
            m_pMarkBar = new CMarkZBar(dock);
        else
            m_pMarkBar = new CMarkBar(dock);
        dock->setWidget(m_pMarkBar);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        if (!m_pMarkBar->Create(dock))
            return -1;
        AddControlBar(ID_MARK_BAR, dock);
    }
    if (const CTolvexCfg* cfg = gf_GetCfg(); cfg && !cfg->m_bShowObjectList)
        m_pObjectListBar->hide();
    // Only the sizes survive a restart; the places always come from the layout above.
    if (VerifyBarState(BAR_STATE))
        CSizingControlBar::RestoreAllBarSizes(this, BAR_STATE);
    m_bBarsCreated = true;

    gf_SetClipboardFormat(QStringLiteral("Tolvex Clipboard Format 2x"));

    m_nAutoSaveTicks = 0;
    SetTimer(AUTOSAVE_PERIOD_MS);

    m_strFrameTitle = gf_Str(QStringLiteral("TITLE"), QString());
    if (m_strFrameTitle.isEmpty())
        m_strFrameTitle =
            gf_Str(QStringLiteral("TOLVEX"), QString()) + CTolvexApp::GetVersionString();
    if (m_pDoc) {
        connect(m_pDoc, &CTolvexDoc::TitleChanged, this, &CMainFrame::UpdateTitle);
        // A new document shows pen 0 in the pen panel.
        connect(m_pDoc, &CTolvexDoc::PenPanelUpdate, this, [this] {
            if (auto* panel = m_pPenParamBar ? qobject_cast<CDlgPenParam*>(m_pPenParamBar->GetPanel()) : nullptr)
                panel->UpdateByLaserType(0);
        });
    }
    UpdateTitle();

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
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_ENTLIST = 32794;
constexpr int ID_VIEW_ZOOMBAR = 32815;
constexpr int ID_VIEW_DRAW_BAR = 32816;
constexpr int ID_VIEW_ENTPROP = 32817;
constexpr int ID_VIEW_MARKPARAM = 32863;
constexpr int ID_FILE_SCANIMAGE = 32823;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
// Template of the empty default navigation panel.
constexpr int IDD_NAV_DEFAULT = 172;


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
    if (QWidget* bar = ViewItemBar(id)) {
        const bool show = !bar->isVisibleTo(this);
        bar->setVisible(show);
        if (id == ID_VIEW_ENTLIST) {
            if (CTolvexCfg* cfg = gf_GetCfg())
                cfg->m_bShowObjectList = show ? 1 : 0;
        }
        return true;
    }
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        OnOpenRecentFile(id - ID_FILE_MRU_FIRST);
        return true;
    }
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
    case ID_FILE_SCANIMAGE:
        pCmdUI->Enable(gf_HasRight(QUser::WORD_DRAWENTITY));
        return true;
    default:
        break;
    }
    if (QWidget* bar = ViewItemBar(pCmdUI->m_nID)) {
        pCmdUI->Enable(true);
        pCmdUI->SetCheck(bar->isVisibleTo(this) ? 1 : 0);
        return true;
    }
    if (pCmdUI->m_nID >= ID_FILE_MRU_FIRST && pCmdUI->m_nID <= ID_FILE_MRU_LAST) {
        OnUpdateRecentFileMenu(pCmdUI);
        return true;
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
    // Under the toolbars, on a row of its own.
    addToolBarBreak(Qt::TopToolBarArea);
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
    AddControlBar(ID_NAV_DEFAULT, m_pNavDefault);
    m_pNavPick = new CNavPickDlg;
    if (!m_pNavPick->Create(panels, CNavPickDlg::IDD, 0, ID_NAV_PICK))
        return false;
    layout->addWidget(m_pNavPick);
    AddControlBar(ID_NAV_PICK, m_pNavPick);
    // The panels of NODE, DRAWPOINT, OFFSET and RESORT, in this order.
    m_pNavNode = new CNavNodeDlg;
    if (!m_pNavNode->Create(panels, CNavNodeDlg::IDD, 0, ID_NAV_NODE))
        return false;
    m_pNavNode->hide();
    layout->addWidget(m_pNavNode);
    AddControlBar(ID_NAV_NODE, m_pNavNode);
    m_pNavPoint = new CNavPointDlg;
    if (!m_pNavPoint->Create(panels, CNavPointDlg::IDD, 0, ID_NAV_POINT))
        return false;
    layout->addWidget(m_pNavPoint);
    AddControlBar(ID_NAV_POINT, m_pNavPoint);
    m_pNavPoint->hide();
    m_pNavOffset = new CNavOffsetDlg;
    if (!m_pNavOffset->Create(panels, CNavOffsetDlg::IDD, 0, ID_NAV_OFFSETRESORT))
        return false;
    layout->addWidget(m_pNavOffset);
    m_pNavOffset->hide();
    AddControlBar(ID_NAV_OFFSETRESORT, m_pNavOffset);
    m_pNavResort = new CNavResortDlg;
    if (!m_pNavResort->Create(panels, CNavResortDlg::IDD, 0, ID_NAV_OFFSETRESORT))
        return false;
    layout->addWidget(m_pNavResort);
    m_pNavResort->hide();
    AddControlBar(ID_NAV_OFFSETRESORT, m_pNavResort);
    // "PICK" runs at start, so only its panel is shown.
    m_pNavDefault->hide();
    layout->addStretch(1);
    // The strip keeps its height when an empty panel shows, so the view does not jump.
    panels->setMinimumHeight(m_pNavPick->sizeHint().height());

    if (CCmdMgr* cmds = gf_GetCmdMgr()) {
        cmds->SetDefaultNavDlg(m_pNavDefault);
        cmds->CmdAttachNavWindow(QStringLiteral("PICK"), m_pNavPick);
        cmds->CmdAttachNavWindow(QStringLiteral("NODE"), m_pNavNode);
        cmds->CmdAttachNavWindow(QStringLiteral("DRAWPOINT"), m_pNavPoint);
        cmds->CmdAttachNavWindow(QStringLiteral("OFFSET"), m_pNavOffset);
        cmds->CmdAttachNavWindow(QStringLiteral("RESORT"), m_pNavResort);
    }
    return true;
}

bool CMainFrame::CreateToolBars()
{
    const struct
    {
        CImageToolBar* CMainFrame::*member;
        int resource;
        Qt::ToolBarArea area;
        const char* name;
    } bars[] = {
        {&CMainFrame::m_pSysBar, 128, Qt::TopToolBarArea, "SysBar"},
        {&CMainFrame::m_pDrawBar, 133, Qt::LeftToolBarArea, "DrawBar"},
        {&CMainFrame::m_pZoomBar, 175, Qt::TopToolBarArea, "ZoomBar"},
        {&CMainFrame::m_pAlignBar, 408, Qt::TopToolBarArea, "AlignBar"},
        {&CMainFrame::m_pModifyBar, 410, Qt::TopToolBarArea, "ModifyBar"},
    };
    for (const auto& b : bars) {
        auto* bar = new CImageToolBar(this);
        this->*b.member = bar;
        bar->setObjectName(QString::fromLatin1(b.name));
        bar->toggleViewAction()->setVisible(false);
        if (!bar->LoadToolBar(b.resource, m_pMenuRouter))
            return false;
        // Missing or unreadable strips leave the built-in pictures: not a failure.
        const QString name = QString::fromLatin1(CToolBarImages::Find(b.resource)->name);
        const QString normal = gf_GetWorkFile(QStringLiteral("res/") + name + QStringLiteral(".bmp"));
        bar->LoadImagesFromFile(CToolBarImages::IMAGE_SIZE, normal, normal,
                                gf_GetWorkFile(QStringLiteral("res/") + name + QStringLiteral("_dis.bmp")));
        addToolBar(b.area, bar);
        AddControlBar(AFX_IDW_TOOLBAR, bar);
    }
    return true;
}

bool CMainFrame::CreateDockingBars()
{
    const unsigned style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
    m_pObjectListBar = new CObjectListBar;
    m_pObjectPropertyBar = new CObjectPropertyBar;
    m_pPenParamBar = new CPenParamBar;
    const struct
    {
        CSizingControlBar* bar;
        const char* key;
        const char* title;
        unsigned id;
    } bars[] = {
        {m_pObjectListBar, "OBJECTLIST", "Object list", ID_OBJECTLIST_BAR},
        {m_pObjectPropertyBar, "ENTPROP", "Object property", ID_OBJECTPROPERTY_BAR},
        {m_pPenParamBar, "MARKPARAM", "Mark parameter", ID_PENPARAM_BAR},
    };
    for (const auto& b : bars) {
        if (!b.bar->CreateBar(gf_Str(QString::fromLatin1(b.key), QString::fromLatin1(b.title)), this,
                              b.id, style))
            return false;
        b.bar->SetBarStyle(b.bar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        b.bar->toggleViewAction()->setVisible(false);
        AddControlBar(b.id, b.bar);
    }
    return true;
}

void CMainFrame::LayoutBars(int faceType)
{
    // The system toolbar heads the top row (CreateToolBars); the zoom toolbar follows it.
    DockBarBeside(m_pZoomBar, m_pSysBar);
    switch (faceType) {
    case 1:
    case 2: {
        // The property bar with the list under it on one side, the draw toolbar on the other.
        const Qt::DockWidgetArea side = faceType == 1 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
        addDockWidget(side, m_pObjectPropertyBar);
        // On the right, the mark parameter bar is a column of its own at the outer edge; it is
        // split off before the list joins the property bar's column.
        if (faceType == 1)
            splitDockWidget(m_pObjectPropertyBar, m_pPenParamBar, Qt::Horizontal);
        splitDockWidget(m_pObjectPropertyBar, m_pObjectListBar, Qt::Vertical);
        addToolBar(faceType == 1 ? Qt::LeftToolBarArea : Qt::RightToolBarArea, m_pDrawBar);
        // The align and modify toolbars are not placed: they stay at the top, on a row below.
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, m_pAlignBar);
        addToolBar(Qt::TopToolBarArea, m_pModifyBar);
        break;
    }
    default:
        DockBarBeside(m_pModifyBar, m_pZoomBar);
        DockBarBeside(m_pAlignBar, m_pModifyBar);
        addDockWidget(Qt::LeftDockWidgetArea, m_pObjectListBar);
        splitDockWidget(m_pObjectListBar, m_pObjectPropertyBar, Qt::Vertical);
        DockBarBeside(m_pDrawBar, m_pObjectListBar);
        break;
    }
    if (faceType != 1)
        addDockWidget(Qt::RightDockWidgetArea, m_pPenParamBar);
}

void CMainFrame::DockBarBeside(QWidget* bar, QWidget* ref)
{
    Qt::ToolBarArea toolArea = Qt::TopToolBarArea;
    Qt::DockWidgetArea dockArea = Qt::TopDockWidgetArea;
    if (auto* refBar = qobject_cast<QToolBar*>(ref)) {
        toolArea = toolBarArea(refBar);
        dockArea = toolArea == Qt::LeftToolBarArea    ? Qt::LeftDockWidgetArea
                   : toolArea == Qt::RightToolBarArea ? Qt::RightDockWidgetArea
                   : toolArea == Qt::BottomToolBarArea ? Qt::BottomDockWidgetArea
                                                       : Qt::TopDockWidgetArea;
    } else if (auto* refDock = qobject_cast<QDockWidget*>(ref)) {
        dockArea = dockWidgetArea(refDock);
        toolArea = dockArea == Qt::LeftDockWidgetArea    ? Qt::LeftToolBarArea
                   : dockArea == Qt::RightDockWidgetArea ? Qt::RightToolBarArea
                   : dockArea == Qt::BottomDockWidgetArea ? Qt::BottomToolBarArea
                                                          : Qt::TopToolBarArea;
    }
    // A toolbar goes to the end of the area's last row, where the reference was placed last;
    // beside a docking bar it stands between that bar's column and the view.
    if (auto* toolBar = qobject_cast<QToolBar*>(bar)) {
        if (qobject_cast<QDockWidget*>(ref) && m_pViewHost)
            m_pViewHost->addToolBar(toolArea, toolBar);
        else
            addToolBar(toolArea, toolBar);
    }
    else if (auto* dock = qobject_cast<QDockWidget*>(bar))
        addDockWidget(dockArea, dock);
}

void CMainFrame::AddControlBar(unsigned id, QWidget* bar)
{
    m_controlBars.emplace_back(id, bar);
}

QWidget* CMainFrame::GetControlBar(unsigned id) const
{
    for (const auto& [barId, bar] : m_controlBars)
        if (barId == id)
            return bar;
    return nullptr;
}

bool CMainFrame::VerifyBarState(const QString& profile) const
{
    QSettings s(CSizingControlBar::GetProfilePath(), QSettings::IniFormat);
    const QStringList ids = s.value(profile + QStringLiteral("/Bars")).toStringList();
    for (const QString& text : ids) {
        const unsigned id = text.toUInt() & 0xFFFFu;
        if (id != 0 && !GetControlBar(id))
            return false;
    }
    return true;
}

void CMainFrame::SaveBarState(const QString& profile) const
{
    QStringList ids;
    for (const auto& entry : m_controlBars)
        if (!ids.contains(QString::number(entry.first)))
            ids << QString::number(entry.first);
    QSettings s(CSizingControlBar::GetProfilePath(), QSettings::IniFormat);
    s.setValue(profile + QStringLiteral("/Bars"), ids);
}

QWidget* CMainFrame::ViewItemBar(int id) const
{
    switch (id) {
    case ID_VIEW_TOOLBAR: return GetControlBar(AFX_IDW_TOOLBAR);
    case ID_VIEW_STATUS_BAR: return GetControlBar(AFX_IDW_STATUS_BAR);
    case ID_VIEW_ENTLIST: return m_pObjectListBar;
    case ID_VIEW_ZOOMBAR: return m_pZoomBar;
    case ID_VIEW_DRAW_BAR: return m_pDrawBar;
    case ID_VIEW_ENTPROP: return m_pObjectPropertyBar;
    case ID_VIEW_MARKPARAM: return m_pPenParamBar;
    default: return nullptr;
    }
}

void CMainFrame::UpdateBars()
{
    if (m_pNavPick)
        m_pNavPick->UpdateDialogControls();
    if (m_pNavNode)
        m_pNavNode->UpdateDialogControls();
    if (m_pNavResort)
        m_pNavResort->UpdateDialogControls();
    if (m_pView)
        m_pView->OnIdleUpdateCmdUI();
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
        if (i > 0) {
            m_panes[i]->setFixedWidth(STATUS_PANE_WIDTHS[i - 1]);
            m_panes[i]->setFrameShape(QFrame::Panel);
            m_panes[i]->setFrameShadow(QFrame::Sunken);
        }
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
    QString why;
    const auto save = [&](const QString& path) {
        const CEntity* refused = nullptr;
        if (const int result = gf_SaveJob(
                {JobSaveKind::Autosave, path, QString(), QString(), QString(), CTolvexDoc::SAVE_FLAGS_DEFAULT}, &refused)) {
            // What the file cannot hold is said once, after the folders tried.
            tried << path;
            if (why.isEmpty())
                why = CTolvexDoc::SaveErrorText(QString(), result, refused).trimmed();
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
                             + QStringLiteral("\n") + tried.join(QStringLiteral("\n"))
                             + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
    }
    return false;
}

bool CMainFrame::OnClose()
{
    // A field of the mark bar is refused while the window stands, before anything is asked.
    if (m_pMarkBar && !m_pMarkBar->QueryClose())
        return false;
    const CFennix* fennix = gf_GetFennix();
    if (fennix && fennix->GetModifyFlag() && m_pDoc)
        m_pDoc->SetModifiedFlag(true);
    if (m_pDocMgr)
        return m_pDocMgr->SaveAllModified();
    return !m_pDoc || m_pDoc->SaveModified();
}

bool CMainFrame::CanTakeCommand() const
{
    if (CModalScope::Depth() > 0 || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    return !(m_pMarkBar && m_pMarkBar->IsBusy());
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

void CMainFrame::keyPressEvent(QKeyEvent* event)
{
    // Keys no control of this window took. The mark bar's function keys are handled here, not
    // as shortcuts: a shortcut would take them from another window that holds the mark window.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const struct { int key; Qt::KeyboardModifiers mods; void (CMainFrame::*handler)(); int command; } keys[] = {
        {Qt::Key_F1, Qt::NoModifier, &CMainFrame::OnLightKey, 0},
        {Qt::Key_F2, Qt::NoModifier, &CMainFrame::OnMarkKey, 0},
        {Qt::Key_F3, Qt::NoModifier, &CMainFrame::OnParamKey, 0},
        // The Edit menu's keys; the view and the text fields take them themselves.
        {Qt::Key_Z, Qt::ControlModifier, nullptr, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, nullptr, ID_EDIT_REDO},
    };
    for (const auto& k : keys) {
        if (event->key() != k.key || mods != k.mods)
            continue;
        if (k.handler)
            (this->*k.handler)();
        else if (m_pMenuRouter)
            m_pMenuRouter->Execute(k.command);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    KillTimer();
    event->accept();
    // The program ends with its main window. A floating bar is a window of its own that refuses
    // to close, so the last-window rule would leave the program (and its instance lock) alive.
    QCoreApplication::exit(0);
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

