#pragma once

// The process-wide registry: one pointer or string per service, shared by the program and its
// plug-ins. A getter returns the last value set (null or empty before). The registry owns nothing;
// an owner clears its registration right after deleting the object.

#include <QString>

class QObject;
class QWidget;
class CTolvexCfg;
class QUserMgr;
class CDrawDC;
class CFennix;
class CCmdMgr;
class CUndoMgr;
class CFontMgr;
class CPlugMgr;
class CMarkMutex;

void gf_SetWinApp(QObject* app);
QObject* gf_GetWinApp();

// Folders end with '/'.
void gf_SetWorkPath(const QString& path);
QString gf_GetWorkPath();
void gf_SetPlugPath(const QString& path);
QString gf_GetPlugPath();
void gf_SetLangPath(const QString& path);
QString gf_GetLangPath();
void gf_SetFontPath(const QString& path);
QString gf_GetFontPath();
void gf_SetParamPath(const QString& path);
QString gf_GetParamPath();

// Name of the configuration file, relative to the work directory.
// Until a name is set, the default name below is returned.
extern const char* const TOLVEX_DEFAULT_CFG_FILE_NAME;
void gf_SetCfgFileName(const QString& name);
QString gf_GetCfgFileName();

void gf_SetCfg(CTolvexCfg* cfg);
CTolvexCfg* gf_GetCfg();
void gf_SetUserMgr(QUserMgr* mgr);
QUserMgr* gf_GetUserMgr();
void gf_SetDrawDC(CDrawDC* dc);
CDrawDC* gf_GetDrawDC();
void gf_SetFennix(CFennix* dm);
CFennix* gf_GetFennix();
void gf_SetCmdMgr(CCmdMgr* mgr);
CCmdMgr* gf_GetCmdMgr();
void gf_SetUndoMgr(CUndoMgr* mgr);
CUndoMgr* gf_GetUndoMgr();
void gf_SetFontMgr(CFontMgr* mgr);
CFontMgr* gf_GetFontMgr();
void gf_SetPlugMgr(CPlugMgr* mgr);
CPlugMgr* gf_GetPlugMgr();

void gf_SetMainFrame(QWidget* frame);
QWidget* gf_GetMainFrame();
void gf_SetActiveWnd(QWidget* wnd);
QWidget* gf_GetActiveWnd();
void gf_SetMarkWnd(QWidget* wnd);
QWidget* gf_GetMarkWnd();
void gf_SetEntityListWnd(QWidget* wnd);
QWidget* gf_GetEntityListWnd();

void gf_SetMarkMutex(CMarkMutex* mutex);
CMarkMutex* gf_GetMarkMutex();

// The private clipboard format (a MIME type name).
void gf_SetClipboardFormat(const QString& format);
QString gf_GetClipboardFormat();

// Path of the current document; empty for an untitled one.
void gf_SetCurFileName(const QString& path);
QString gf_GetCurFileName();

// Clears every entry (tests start from an empty registry).
void gf_ResetRegistry();
