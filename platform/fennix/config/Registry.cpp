#include "platform/fennix/config/Registry.h"


const char* const TOLVEX_DEFAULT_CFG_FILE_NAME = "Tolvex2.cfg";

namespace {

struct Registry
{
    QObject* app = nullptr;
    QString workPath, plugPath, langPath, fontPath, paramPath;
    QString cfgFileName;
    CTolvexCfg* cfg = nullptr;
    QUserMgr* userMgr = nullptr;
    CDrawDC* drawDC = nullptr;
    CFennix* fennix = nullptr;
    CCmdMgr* cmdMgr = nullptr;
    CUndoMgr* undoMgr = nullptr;
    CFontMgr* fontMgr = nullptr;
    CPlugMgr* plugMgr = nullptr;
    QWidget* mainFrame = nullptr;
    QWidget* activeWnd = nullptr;
    QWidget* markWnd = nullptr;
    QWidget* entityListWnd = nullptr;
    CMarkMutex* markMutex = nullptr;
    QString clipboardFormat;
    QString curFileName;
};

Registry& reg()
{
    static Registry r;
    return r;
}

} // namespace

#define TOLVEX_REGISTRY_PAIR(Name, Type, field) \
    void gf_Set##Name(Type v) { reg().field = v; } \
    Type gf_Get##Name() { return reg().field; }

#define TOLVEX_REGISTRY_STRING(Name, field) \
    void gf_Set##Name(const QString& v) { reg().field = v; } \
    QString gf_Get##Name() { return reg().field; }

TOLVEX_REGISTRY_PAIR(WinApp, QObject*, app)
TOLVEX_REGISTRY_STRING(WorkPath, workPath)
TOLVEX_REGISTRY_STRING(PlugPath, plugPath)
TOLVEX_REGISTRY_STRING(LangPath, langPath)
TOLVEX_REGISTRY_STRING(FontPath, fontPath)
TOLVEX_REGISTRY_STRING(ParamPath, paramPath)
TOLVEX_REGISTRY_PAIR(Cfg, CTolvexCfg*, cfg)
TOLVEX_REGISTRY_PAIR(UserMgr, QUserMgr*, userMgr)
TOLVEX_REGISTRY_PAIR(DrawDC, CDrawDC*, drawDC)
TOLVEX_REGISTRY_PAIR(Fennix, CFennix*, fennix)
TOLVEX_REGISTRY_PAIR(CmdMgr, CCmdMgr*, cmdMgr)
TOLVEX_REGISTRY_PAIR(UndoMgr, CUndoMgr*, undoMgr)
TOLVEX_REGISTRY_PAIR(FontMgr, CFontMgr*, fontMgr)
TOLVEX_REGISTRY_PAIR(PlugMgr, CPlugMgr*, plugMgr)
TOLVEX_REGISTRY_PAIR(MainFrame, QWidget*, mainFrame)
TOLVEX_REGISTRY_PAIR(ActiveWnd, QWidget*, activeWnd)
TOLVEX_REGISTRY_PAIR(MarkWnd, QWidget*, markWnd)
TOLVEX_REGISTRY_PAIR(EntityListWnd, QWidget*, entityListWnd)
TOLVEX_REGISTRY_PAIR(MarkMutex, CMarkMutex*, markMutex)
TOLVEX_REGISTRY_STRING(ClipboardFormat, clipboardFormat)
TOLVEX_REGISTRY_STRING(CurFileName, curFileName)

void gf_SetCfgFileName(const QString& name) { reg().cfgFileName = name; }

QString gf_GetCfgFileName()
{
    const QString& n = reg().cfgFileName;
    return n.isEmpty() ? QString::fromLatin1(TOLVEX_DEFAULT_CFG_FILE_NAME) : n;
}

void gf_ResetRegistry() { reg() = Registry(); }
