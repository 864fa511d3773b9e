#include "app/MenuRouter.h"

#include "app/MainFrame.h"
#include "app/TolvexView.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/command/PlugMgr.h"
#include "platform/fennix/config/Registry.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// One menu row: a command item, or a separator (id 0). keys: the accelerators, ';' between two.
// A row without a key keeps its English text (Undo and Redo: their update handlers write it).
struct MenuRow
{
    int id;
    const char* key;
    const char* english;
    const char* keys;
};

constexpr MenuRow SEPARATOR = {0, nullptr, nullptr, nullptr};

constexpr MenuRow FILE_ROWS[] = {
    {57600, "MENU_FILE_NEW", "&New\tCtrl+N", "Ctrl+N"},
    {57601, "MENU_FILE_OPEN", "&Open...\tCtrl+O", "Ctrl+O"},
    {57603, "MENU_FILE_SAVE", "&Save\tCtrl+S", "Ctrl+S"},
    {57604, "MENU_FILE_SAVE_AS", "Save &As...", nullptr},
    SEPARATOR,
    {32807, "MENU_FILE_VECTORFILE", "Import Vector File...", "Ctrl+B"},
    {32781, "MENU_FILE_BMPFILE", "Import Bitmap File...", "Ctrl+W"},
    SEPARATOR,
    {57607, "MENU_FILE_PRINT", "Print...\tCtrl+P", "Ctrl+P"},
    {32823, "MENU_FILE_SCANIMAGE", "Scan i&mages..", nullptr},
    SEPARATOR,
    {32813, "MENU_FILE_SYSTEM", "System parameter..", nullptr},
    {32870, "TOLVEXSTR_MENU_FILE_IMGLIB", "I&mages library..", nullptr},
    SEPARATOR,
    {57616, "MENU_FILE_MRU_FILE1", "Recent File", nullptr},
    {57617, nullptr, "", nullptr},
    {57618, nullptr, "", nullptr},
    {57619, nullptr, "", nullptr},
    {57620, nullptr, "", nullptr},
    {57621, nullptr, "", nullptr},
    SEPARATOR,
    {57665, "MENU_APP_EXIT", "E&xit", nullptr},
};

constexpr MenuRow EDIT_ROWS[] = {
    {57643, nullptr, "&Undo\tCtrl+Z", nullptr},
    {57644, nullptr, "&Redo\tCtrl+Y", nullptr},
    SEPARATOR,
    {57635, "MENU_EDIT_CUT", "Cu&t\tCtrl+X", "Ctrl+X;Shift+Del"},
    {57634, "MENU_EDIT_COPY", "&Copy\tCtrl+C", "Ctrl+C;Ctrl+Ins"},
    {57637, "MENU_EDIT_PASTE", "&Paste\tCtrl+V", "Ctrl+V;Shift+Ins"},
    SEPARATOR,
    {32796, "MENU_EDIT_COMBINE", "Combine\tCtrl+L", "Ctrl+L"},
    {32812, "MENU_EDIT_UNCOMBINE", "UnCombine\tCtrl+K", "Ctrl+K"},
    {32771, "MENU_EDIT_GROUP", "Group\tCtrl+G", "Ctrl+G"},
    {32772, "MENU_EDIT_UNGROUP", "UnGroup\tCtrl+U", "Ctrl+U"},
    SEPARATOR,
    {32806, "MENU_EDIT_HATCH", "Hatch\tCtrl+H", "Ctrl+H"},
    SEPARATOR,
    {32795, "MENU_EDIT_TOCURVE", "To Curve\tCtrl+Q", "Ctrl+Q"},
    {32881, "MENU_EDIT_TODASHED", "To Dashed", nullptr},
    {32882, "OFFSET", "Offset", nullptr},
    {32887, "UNGROUPTEXT", "UnGroup Text", nullptr},
};

constexpr MenuRow DRAW_ROWS[] = {
    {32774, "MENU_DRAW_POINT", "&Point", nullptr},
    {32775, "MENU_DRAW_CURVE", "C&urve", nullptr},
    {32859, "MENU_DRAW_LINE", "&Line", nullptr},
    {32776, "MENU_DRAW_RECT", "&Rect", nullptr},
    {32777, "MENU_DRAW_CIRCLE", "&Circle", nullptr},
    {32778, "MENU_DRAW_ELLIPSE", "&Ellipse", nullptr},
    {32779, "MENU_DRAW_POLY", "Poly&gon", nullptr},
    {32780, "MENU_DRAW_TEXT", "&Text", nullptr},
    {32781, "MENU_DRAW_BMPFILE", "&Bitmap File", nullptr},
    {32807, "MENU_DRAW_VECTORFILE", "&Vector File", nullptr},
    {32783, "MENU_DRAW_TIMER", "Ti&me", nullptr},
    {32784, "MENU_DRAW_INPUT", "&Input IO", nullptr},
    {32785, "MENU_DRAW_OUTPUT", "&Onput IO", nullptr},
    {32873, "MENU_DRAW_EXTAXIS", "E&xtAxis", nullptr},
    {32874, "ENCODERDIST", "Encoder distance", nullptr},
    {32886, "SPIRAL", "Spiral", nullptr},
};

constexpr MenuRow MODIFY_ROWS[] = {
    {32871, "ARRAY", "Array", nullptr},
    {32890, "ARRAYTEXT", "Array Text", nullptr},
    {32818, "TRANSFORM", "TRANSFORM", "Ctrl+T"},
    {32827, "PLASTIC", "PLASTIC", "Ctrl+I"},
    {32883, "DISTRIBUTION", "Distribution", nullptr},
    {32885, "RESORT", "Resort", nullptr},
    {32875, "TRIM", "Trim", nullptr},
};
// These open a dialog: their captions end in "...", after a language text too.
constexpr int DOTTED_IDS[] = {32871, 32890, 32818, 32827, 32883};

constexpr MenuRow CURVEEDIT_ROWS[] = {
    {32858, "MENU_AUTOCONNECT", "Auto Connect", nullptr},
    {32872, "BREAKCROSSPOINT", "Break Cross point", nullptr},
};

constexpr MenuRow ALIGN_ROWS[] = {
    {32849, "MENU_ALIGN_LEFT", "Left", nullptr},
    {32850, "MENU_ALIGN_RIGHT", "Right", nullptr},
    {32851, "MENU_ALIGN_CENTER_VER", "Ver center", nullptr},
    SEPARATOR,
    {32852, "MENU_ALIGN_TOP", "Top", nullptr},
    {32853, "MENU_ALIGN_BOTTOM", "Bottom", nullptr},
    {32854, "MENU_ALIGN_CENTER_HOR", "Hor center", nullptr},
    SEPARATOR,
    {32855, "MENU_ALIGN_CENTER", "Center", nullptr},
};

constexpr MenuRow VIEW_ROWS[] = {
    {59392, "MENU_VIEW_TOOLBAR", "&System bar", nullptr},
    {32815, "MENU_VIEW_ZOOMBAR", "&Zoom bar", nullptr},
    {32816, "MENU_VIEW_DRAWBAR", "&Draw bar", nullptr},
    {59393, "MENU_VIEW_STATUS_BAR", "&Status Bar", nullptr},
    {32794, "MENU_VIEW_ENTLIST", "Object list", nullptr},
    {32817, "MENU_VIEW_ENTPROP", "Object property", nullptr},
    {32863, "MENU_VIEW_MARKPARAM", "Mark parameter", nullptr},
    SEPARATOR,
    {32793, "MENU_VIEW_RULER", "Ruler", nullptr},
    {32791, "MENU_VIEW_GRID", "Grid", nullptr},
    {32792, "MENU_VIEW_GUILD", "Guild Line", nullptr},
    SEPARATOR,
    {32790, "MENU_VIEW_SNAPGRID", "Snap G&rid\tF7", "F7"},
    {32788, "MENU_VIEW_SNAPGUILD", "Snap &Guild Line\tF8", "F8"},
    {32789, "MENU_VIEW_SNAPOBJECT", "Snap &Entity\tF9", "F9"},
    SEPARATOR,
    {32884, "MENU_VIEW_IOSTATE", "IO State", nullptr},
};

constexpr MenuRow HELP_ROWS[] = {
    {57664, "MENU_ABOUT", "About", nullptr},
};

// Buttons of the draw and zoom toolbars that have no menu item; the toolbars take these actions.
constexpr MenuRow BUTTON_ROWS[] = {
    {32786, nullptr, "Pick", nullptr},
    {32787, nullptr, "Node edit", nullptr},
    {32862, nullptr, "Bar code", nullptr},
    {32798, nullptr, "Zoom window", nullptr},
    {32801, nullptr, "Pan", nullptr},
    {32799, nullptr, "Zoom in", nullptr},
    {32800, nullptr, "Zoom out", nullptr},
    {32802, nullptr, "Zoom all", nullptr},
    {32803, nullptr, "Zoom picked", nullptr},
    {32804, nullptr, "Zoom work area", nullptr},
};

QString Caption(const MenuRow& row)
{
    const QString english = QString::fromLatin1(row.english);
    if (!row.key)
        return english;
    QString text = gf_Str(QString::fromLatin1(row.key), english);
    for (int id : DOTTED_IDS)
        if (id == row.id)
            text += QStringLiteral("...");
    return text;
}

} // namespace

CMenuRouter::CMenuRouter(CMainFrame* frame) : QObject(frame), m_pFrame(frame)
{
    qApp->installEventFilter(this);
}

int CMenuRouter::GetActionId(const QAction* action)
{
    return action ? action->data().toInt() : 0;
}

QAction* CMenuRouter::GetAction(int id) const
{
    return m_actions.value(id, nullptr);
}

QAction* CMenuRouter::NewAction(int id, const QString& text)
{
    auto* action = new QAction(text, m_pFrame);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    // For the bars that show the action; a highlighted menu item reads its prompt afresh.
    const QString prompt = CMainFrame::GetCommandPrompt(unsigned(id));
    action->setStatusTip(CMainFrame::GetPromptPart(prompt));
    if (const QString tip = CMainFrame::GetToolTipPart(prompt); !tip.isEmpty())
        action->setToolTip(tip);
    if (!m_actions.contains(id))
        m_actions.insert(id, action);
    m_allActions.push_back(action);
    return action;
}

void CMenuRouter::BuildMenus(QMenuBar* bar)
{
    // A menu of the bar or a submenu; the update pass runs before it shows.
    const auto popup = [this](auto* parent, const char* key, const char* english) {
        QMenu* menu = parent->addMenu(gf_Str(QString::fromLatin1(key), QString::fromLatin1(english)));
        connect(menu, &QMenu::aboutToShow, this, &CMenuRouter::UpdateAll);
        connect(menu, &QMenu::hovered, m_pFrame, &CMainFrame::OnMenuHighlight);
        return menu;
    };
    const auto fill = [this](QMenu* menu, const MenuRow* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const MenuRow& row = rows[i];
            if (row.id == 0) {
                menu->addSeparator();
                continue;
            }
            // A command in two menus gets a second action there; the accelerators are the first's.
            const bool first = !m_actions.contains(row.id);
            QAction* action = NewAction(row.id, Caption(row));
            if (first && row.keys) {
                QList<QKeySequence> keys;
                for (const QString& k : QString::fromLatin1(row.keys).split(QLatin1Char(';')))
                    keys << QKeySequence(k);
                action->setShortcuts(keys);
                // Accelerators work wherever the focus is in the main window.
                m_pFrame->addAction(action);
            }
            menu->addAction(action);
        }
    };
#define ROWS(a) a, sizeof(a) / sizeof(a[0])
    fill(popup(bar, "MENU_FILE", "&File"), ROWS(FILE_ROWS));
    fill(popup(bar, "MENU_EDIT", "&Edit"), ROWS(EDIT_ROWS));
    fill(popup(bar, "MENU_DRAW", "&Draw"), ROWS(DRAW_ROWS));
    QMenu* modify = popup(bar, "MENU_MODI", "&Modify");
    fill(modify, ROWS(MODIFY_ROWS));
    fill(popup(modify, "CURVEEDIT", "Curve edit"), ROWS(CURVEEDIT_ROWS));
    fill(popup(modify, "ALIGN", "Align"), ROWS(ALIGN_ROWS));
    fill(popup(bar, "MENU_VIEW", "&View"), ROWS(VIEW_ROWS));
    QMenu* help = popup(bar, "MENU_HELP", "Help");
    fill(help, ROWS(HELP_ROWS));
    m_pHelpMenuAction = help->menuAction();
#undef ROWS
    for (const MenuRow& row : BUTTON_ROWS)
        NewAction(row.id, QString::fromLatin1(row.english));
}

void CMenuRouter::AddPlugMenus(QMenuBar* bar)
{
    const CPlugMgr* plugs = gf_GetPlugMgr();
    if (!plugs || !bar)
        return;
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')).trimmed(); };
    for (int i = 0; i < plugs->GetPlugCmdCount() && i < CPlugMgr::MAX_PLUG_CMDS; ++i) {
        const PlugCommand* cmd = plugs->GetPlugCommand(i);
        QMenu* parent = nullptr;
        for (QAction* top : bar->actions())
            if (top->menu() && plain(top->text()) == plain(cmd->strParentText))
                parent = top->menu();
        if (!parent) {
            parent = new QMenu(cmd->strParentText, bar);
            bar->insertMenu(m_pHelpMenuAction, parent);
            connect(parent, &QMenu::aboutToShow, this, &CMenuRouter::UpdateAll);
            connect(parent, &QMenu::hovered, m_pFrame, &CMainFrame::OnMenuHighlight);
        }
        parent->addAction(NewAction(CTolvexView::PLUG_CMD_FIRST + i, cmd->strMenuText));
    }
}

bool CMenuRouter::UpdateCmdUI(CCmdUI* pCmdUI)
{
    CTolvexView* view = m_pFrame->GetActiveView();
    if (view && view->OnUpdateCmdUI(pCmdUI))
        return true;
    return m_pFrame->OnUpdateCmdUI(pCmdUI);
}

bool CMenuRouter::RunCommand(int id)
{
    CTolvexView* view = m_pFrame->GetActiveView();
    if (view && view->OnCmdMsg(id))
        return true;
    return m_pFrame->OnCmdMsg(id);
}

void CMenuRouter::UpdateAction(QAction* action)
{
    CCmdUI ui(GetActionId(action));
    if (!UpdateCmdUI(&ui))
        return;
    if (ui.IsEnableSet())
        action->setEnabled(ui.IsEnabled());
    if (ui.IsCheckSet()) {
        action->setCheckable(true);
        action->setChecked(ui.GetCheck() != 0);
    }
    if (ui.IsTextSet())
        action->setText(ui.GetText());
    // The recent-file entries after the first show only while they name a file.
    if (ui.m_nID > CMainFrame::ID_FILE_MRU_FIRST && ui.m_nID <= CMainFrame::ID_FILE_MRU_LAST)
        action->setVisible(!action->text().isEmpty());
}

void CMenuRouter::UpdateAll()
{
    m_bUpdateQueued = false;
    for (QAction* action : m_allActions)
        UpdateAction(action);
    m_pFrame->UpdateBars();
}

bool CMenuRouter::Execute(int id)
{
    CCmdUI ui(id);
    const bool dropped = UpdateCmdUI(&ui) && ui.IsEnableSet() && !ui.IsEnabled();
    const QPointer<CMenuRouter> self(this);
    const bool ran = !dropped && RunCommand(id);
    if (self)
        UpdateAll();
    return ran;
}

void CMenuRouter::PostCommand(int id)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id] {
            if (auto* frame = qobject_cast<CMainFrame*>(gf_GetMainFrame())) {
                if (CMenuRouter* router = frame->GetMenuRouter()) {
                    router->Execute(id);
                    return;
                }
            }
            if (auto* view = dynamic_cast<CTolvexView*>(gf_GetActiveWnd()))
                view->OnCmdMsg(id);
        },
        Qt::QueuedConnection);
}

void CMenuRouter::ScheduleUpdate()
{
    if (m_bUpdateQueued)
        return;
    m_bUpdateQueued = true;
    QMetaObject::invokeMethod(this, &CMenuRouter::UpdateAll, Qt::QueuedConnection);
}

bool CMenuRouter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == m_pFrame)
            ScheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
