#include "core/CmdPrompts.h"

#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/config/Language.h"

// The status-bar prompts and tooltips of the menus, the toolbars and the navigation panels. A
// prompt text is the status prompt, a line feed and the tooltip, all in one language text.

namespace {

struct PromptRow
{
    unsigned id;
    const char* key;
    const char* english;
};

constexpr PromptRow COMMAND_PROMPTS[] = {
    {32771, "ID_EDIT_GROUP", "Group the picked object\nGroup"},
    {32772, "ID_EDIT_UNGROUP", "Ungroup the object\nUngroup"},
    {32774, "ID_DRAW_POINT", "Draw point\nDraw point"},
    {32775, "ID_DRAW_PLINE", "Draw curve\nDraw curve"},
    {32776, "ID_DRAW_RECT", "Draw rectangle\nDraw rectangle"},
    {32777, "ID_DRAW_CIRCLE", "Draw circle\nDraw circle"},
    {32778, "ID_DRAW_ELLIPSE", "Draw ellipse\nDraw ellipse"},
    {32779, "ID_DRAW_POLY", "Draw polygen\nDraw polygen"},
    {32780, "ID_DRAW_TEXT", "Draw Text\nDraw Text"},
    {32781, "ID_DRAW_BITMAP", "Draw bitmap file\nDraw bitmap file"},
    {32783, "ID_DRAW_TIME", "Draw time\nDraw time"},
    {32784, "ID_DRAW_INPUT", "Draw io input\nDraw io input"},
    {32785, "ID_DRAW_OUTPUT", "Draw io output\nDraw io output"},
    {32786, "ID_TOOL_PICK", "Pick tool\nPick"},
    {32787, "ID_TOOL_NODE", "Edit node\nEdit node"},
    {32788, "ID_SNAP_GUILD", " Snap guildline\nSnap guildline"},
    {32789, "ID_SNAP_OBJECT", " Snap object\nSnap object"},
    {32790, "ID_SNAP_GRID", " Snap grid\nSnap grid"},
    {32794, "ID_VIEW_ENTLIST", "Show or hide object list bar\nS/H object list bar"},
    {32795, "ID_TOGRAPH", "Convert to graph\nto graph"},
    {32796, "ID_EDIT_COMBINE", "Combine the picked object\nCombine"},
    {32798, "ID_ZOOM_WINDOW", "Zoom window\nZoom window"},
    {32799, "ID_ZOOM_IN", "Zoom in\nZoom in"},
    {32800, "ID_ZOOM_OUT", "Zoom out\nZoom out"},
    {32801, "ID_ZOOM_PAN", "Zoom pan\nZoom pan"},
    {32802, "ID_ZOOM_ALL", "Zoom all object\nZoom all\t"},
    {32803, "ID_ZOOM_PICK", "Zoom all pick object\nZoom pick"},
    {32804, "ID_ZOOM_WORKSPACE", "View whole workspace\nView Workspace"},
    {32806, "ID_MODIFY_HATCH", "Hatch selected\nHatch"},
    {32807, "ID_DRAW_VECTOR", "Draw vector file\nDraw vector file"},
    {32812, "ID_EDIT_UNCOMBINE", "Uncombine the object\nUnconmbine"},
    {32813, "ID_SYSTEM_PARAM", "Setup system parameter\nSystem parameter"},
    {32815, "ID_VIEW_ZOOMBAR", "Show or hide zoom bar\nS/H zoom bar"},
    {32816, "ID_VIEW_DRAW_BAR", "Show or hide draw bar\nS/H draw bar"},
    {32817, "ID_VIEW_ENTPROP", "Show or hide object property bar\nS/H object property bar"},
    {32818, "ID_MODIFY_TRANSFORM", "Transform object\nTransform"},
    {32827, "ID_MODIFY_PLASTIC", "Plastic object\nPlastic"},
    {32858, "ID_MODIFY_CONNECT", "Auto connect curver\nAuto connect curve"},
    {32859, "ID_DRAW_LINE", "Draw line\nDraw line"},
    {32862, "ID_DRAW_BARCODE", "Draw BarCode\nDraw BarCode"},
    {32863, "ID_VIEW_MARKPARAM", "Show or hide mark parameter bar\nS/H mark parameter bar"},
    {32870, "ID_FILE_IMGLIB", "Open image library\nImage Library"},
    {32871, "ID_MODIFY_ARRAY", "Array selected object\nArray"},
    {32872, "ID_MODIFY_BREAKCROSS", "Break cross point\nBreak cross point"},
    {32885, "RESORT_INFO", "Resort\nResort"},
    {57600, "ID_FILE_NEW", "Create new file\nNew"},
    {57601, "ID_FILE_OPEN", "Open an exist file\nOpen"},
    {57603, "ID_FILE_SAVE", "Save active file\nSave"},
    {57604, "ID_FILE_SAVE_AS", "Save active file to new filename\nSave as"},
    {57607, "ID_FILE_PRINT", "Print active document\nPrint"},
    {57616, "ID_FILE_MRU_FILE1", "Open the document"},
    {57634, "ID_EDIT_COPY", "Copy the object to clipboard\nCopy"},
    {57635, "ID_EDIT_CUT", "Cut the object to clipboard\nCut"},
    {57637, "ID_EDIT_PASTE", "Paste from clipboard\nPaste"},
    {57643, "ID_EDIT_UNDO", "Undo the last operation\nUndo"},
    {57644, "ID_EDIT_REDO", "Redo the operation\nRedo"},
    {57664, "ID_APP_ABOUT", "Display program infomation\nAbout"},
    {57665, "ID_APP_EXIT", "Exit application;prompt to save document\nExit"},
    {59392, "ID_VIEW_TOOLBAR", "Show or hide toolbar\nS/H toolbar"},
    {59393, "ID_VIEW_STATUS_BAR", "Show or hide status bar\nS/H status bar"},
};

// Controls of the pick, node and point panels.
constexpr PromptRow PANEL_PROMPTS[] = {
    {328, "TT_PICKPEN", "pick by pen no\npick by pen"},
    {1044, "TT_PICKALL", "Pick all object\nPick all"},
    {1045, "TT_PICKINVERT", "Pick object inverse\nPick inverse"},
    {1046, "TT_PICKDEL", "Delete picked object\nDelete object"},
    {1047, "TT_PICKLOCK", "Lock picked object\nLock"},
    {1048, "TT_PICKUNLOCK", "Unlock picked object\nUnlock"},
    {1049, "TT_PICKUNLOCKALL", "Unlock all object\nUnlock all"},
    {1050, "TT_PICKCEN", "Put to origin\nPut to origin"},
    {1174, "TT_NODE_ADD", "Add node\nadd node"},
    {1176, "TT_NODE_DEL", "Delete node\nDelete node"},
    {1179, "TT_NODE_UNITE", "Unite node\nUnite node"},
    {1182, "TT_NODE_SEPARATE", "Separate node\nSeparate node"},
    {1185, "TT_NODE_LINE", "convert to line\nconvert to line"},
    {1188, "TT_NODE_ARC", "convert to arc\nconvert to arc"},
    {1190, "TT_NODE_BEZIER", "convert to urve\nconvert to curve"},
    {1193, "TT_NODE_SHARP", "Transition sharply\nTransition sharply"},
    {1196, "TT_NODE_SMOOTH", "Transition smoothly\nTransition smoothly"},
    {1197, "TT_NODE_SYSMETRIC", "Transition symmetrically\nTransition symmetrically"},
    {1199, "TT_NODE_DIR", "Change curve direction\nChange curve direction"},
    {1213, "TT_POINTONCURVE", "Put point on curve"},
    {1236, "TT_NODE_CLOSE", "Auto closed curve\nAuto closed curve"},
    {1237, "TT_NODE_ALIGN", "Node align\nNode align"},
    {1244, "TT_NODE_REDUCE", "Auto reduce node\nAuto reduce node"},
    {3176, "TT_PICKMIRRORX", "Mirror X\nMirror X"},
    {3177, "TT_PICKMIRRORY", "Mirror Y\nMirror Y"},
    {3178, "TT_SHOW", "Show\nShow"},
    {3179, "TT_HIDE", "Hide\nHide"},
};

// The align toolbar and Offset: prompt and tooltip each read the same key, so one language text
// (the menu's caption) serves both.
struct ComposedRow
{
    unsigned id;
    const char* key;
    const char* prompt;
    const char* tip;
};

constexpr ComposedRow COMPOSED_PROMPTS[] = {
    {32849, "MENU_ALIGN_LEFT", "Algin left", "Algin left"},
    {32850, "MENU_ALIGN_RIGHT", "Algin right", "Algin right"},
    {32851, "MENU_ALIGN_CENTER_VER", "Algin Ver center", "Algin Ver center"},
    {32852, "MENU_ALIGN_TOP", "Algin top", "Algin top"},
    {32853, "MENU_ALIGN_BOTTOM", "Algin Bottom", "Algin Bottom"},
    {32854, "MENU_ALIGN_CENTER_HOR", "Algin Hor center", "Algin Hor center"},
    {32855, "MENU_ALIGN_CENTER", "Algin  center", "Algin center"},
    {32882, "OFFSET", "Offset", "Offset"},
};

QString Lookup(const char* key, const char* english)
{
    return gf_Str(QString::fromLatin1(key), QString::fromLatin1(english));
}

} // namespace
QString CCmdPrompts::GetCommandPrompt(unsigned id)
{
    for (const PromptRow& row : COMMAND_PROMPTS)
        if (row.id == id)
            return Lookup(row.key, row.english);
    // There are no numeric window handles here: the panels ask by control id.
    QString text;
    GetPanelPrompt(id, text);
    return text;
}

bool CCmdPrompts::GetPanelPrompt(unsigned id, QString& text)
{
    for (const PromptRow& row : PANEL_PROMPTS) {
        if (row.id == id) {
            text = Lookup(row.key, row.english);
            return true;
        }
    }
    for (const ComposedRow& row : COMPOSED_PROMPTS) {
        if (row.id == id) {
            text = Lookup(row.key, row.prompt) + QLatin1Char('\n') + Lookup(row.key, row.tip);
            return true;
        }
    }
    text.clear();
    return false;
}

QString CCmdPrompts::GetPromptPart(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString CCmdPrompts::GetToolTipPart(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')))
        return QString();
    QString tip = text.section(QLatin1Char('\n'), 1, 1);
    if (tip.size() > TOOLTIP_MAX_CHARS) {
        tip.truncate(TOOLTIP_MAX_CHARS);
        // Never leave half of a surrogate pair behind.
        if (tip.back().isHighSurrogate())
            tip.chop(1);
    }
    return tip;
}
