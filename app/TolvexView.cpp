#include "app/TolvexView.h"

#include "settings/PrintLayout.h"

#include "app/DlgImgLib.h"
#include "app/UnitChange.h"
#include "platform/gometa/UnitScale.h"
#include "camera/CameraTypes.h"
#include "camera/DlgCameraCalib.h"
#include "core/CommandFactory.h"
#include "marking/IoMonitor.h"
#include "platform/fennix/camera/Camera.h"
#include "platform/fennix/camera/CameraCalib.h"
#include "platform/fennix/command/CmdDefs.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/command/Command.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/fennix/model/Fennix.h"
#include "platform/fennix/text/FontMgr.h"
#include "platform/fennix/config/Language.h"
#include "platform/fennix/config/PathService.h"
#include "platform/fennix/command/PlugMgr.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/QIniFile.h"
#include "platform/fennix/config/Registry.h"
#include "platform/fennix/config/TolvexCfg.h"
#include "platform/fennix/model/UndoMgr.h"
#include "platform/gometa/Gometa.h"
#include "platform/plarn/Ruler.h"
#include "platform/ui/MessageBox.h"
#include "platform/zel1/ZelDev.h"
#include "platform/zel1/ZelDriver.h"
#include "settings/DlgSysParam.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <new>

namespace {

// Registration order matters: update handlers and broadcasts visit commands in it.
constexpr const char* CMD_TABLE[] = {
    "PICK", "ZOOM", "UNDO", "REDO", "FILE", "GUILDLINE", "DRAWRECT", "DRAWLINE", "DRAWPOINT",
    "DRAWCIRCLE", "DRAWELLPISE", "DRAWPOLYGON", "DRAWBEZIER", "DRAWSPIRAL", "ENTCONTROL",
    "TOCURVE", "GROUP", "ORDER", "UNGROUP", "COMBINE", "UNCOMBINE", "HATCH", "OFFSET", "TRIM",
    "ALIGN", "TRANSFORM", "ARRAY", "PLASTIC", "CURVEEDIT", "IMPORTBMP", "IMPORTVECFILE", "TEXT",
    "NODE", "RESORT", "UNGROUPTEXT", "ARRAYTEXT",
};

// Pan shortcut: Ctrl with both buttons held.
constexpr unsigned PAN_FLAGS = MK_CONTROL | MK_LBUTTON | MK_RBUTTON;
constexpr int ZOOM_SUBCMD_PAN = 5;

// Picking keeps this tolerance in pixels at every zoom.
constexpr double PICK_TOL_PIXELS = 4.0;

const QString PARAM_INI = QStringLiteral("res\\param.ini");
const QString PARAM = QStringLiteral("PARAM");

} // namespace

int CTolvexView::s_bDrawing = 0;

CTolvexView::CTolvexView(QWidget* parent) : CQDrawView(parent)
{
    m_pPrintLayout = std::make_unique<CPrintLayout>();
    connect(&m_camTimer, &QTimer::timeout, this, [this] { OnTimer(CAMERA_TIMER); });
}

CTolvexView::~CTolvexView()
{
    if (m_bCreated)
        OnDestroy();
    ReleaseCamera();
    // The print layout goes with its owner.
    delete m_pDlgImgLib;
}

CCommand* CTolvexView::NewCommand(const QString& name)
{
    return CCommandFactory::Create(name);
}

void CTolvexView::ReadParamIni()
{
    CQIniFile ini(gf_GetWorkFile(PARAM_INI));
    if (!ini.ReadFile())
        return;
    const QRgb colour = qRgb(ini.GetValueI(PARAM, QStringLiteral("RULERCOLOR_R")) & 0xff,
                             ini.GetValueI(PARAM, QStringLiteral("RULERCOLOR_G")) & 0xff,
                             ini.GetValueI(PARAM, QStringLiteral("RULERCOLOR_B")) & 0xff);
    if (CQRuler* r = GetHorzRuler())
        r->SetColor(colour);
    if (CQRuler* r = GetVertRuler())
        r->SetColor(colour);
    m_dCamOffsetX = ini.GetValueF(PARAM, QStringLiteral("CAMERAOFFSETX"));
    m_dCamOffsetY = ini.GetValueF(PARAM, QStringLiteral("CAMERAOFFSETY"));
    CameraParam& c = m_cam;
    c.enabled = ini.GetValueI(PARAM, QStringLiteral("CAMERA"));
    c.calibrate = ini.GetValueI(PARAM, QStringLiteral("CAMERACALI"));
    c.type = ini.GetValue(PARAM, QStringLiteral("CAMERATYPE"));
    c.c1x = ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER1X"));
    c.c1y = ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER1Y"));
    c.c2x = ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER2X"));
    c.c2y = ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER2Y"));
    c.mirrorX = ini.GetValueI(PARAM, QStringLiteral("CAMERAMIRRORX"));
    c.mirrorY = ini.GetValueI(PARAM, QStringLiteral("CAMERAMIRRORY"));
    const QString period = ini.GetValue(PARAM, QStringLiteral("CAMERATIMER"));
    c.timerMs = period.trimmed().isEmpty() ? 50 : ini.GetValueI(PARAM, QStringLiteral("CAMERATIMER"));
    c.califile = ini.GetValue(PARAM, QStringLiteral("CAMERACALIFILENAME"));
    if (c.califile.trimmed().isEmpty())
        c.califile = QStringLiteral("CameraCalibration.cal");
    if (!c.calibrate)
        return;
    CQIniFile cal(gf_GetWorkFile(c.califile));
    cal.ReadFile();
    const QString camera = QStringLiteral("Camera");
    c.type = cal.GetValue(camera, QStringLiteral("Name"));
    c.mirrorX = cal.GetValue(camera, QStringLiteral("MIRRORX")) == QLatin1String("True") ? 1 : 0;
    c.mirrorY = cal.GetValue(camera, QStringLiteral("MIRRORY")) == QLatin1String("True") ? 1 : 0;
    c.light = cal.GetValueI(camera, QStringLiteral("LIGHT"));
    c.contrast = cal.GetValueI(camera, QStringLiteral("CONTRAST"));
    c.exposure = cal.GetValueI(camera, QStringLiteral("EXPOSURE"));
}

void CTolvexView::SetupCamera()
{
    if (!m_cam.enabled || !m_pDrawDC)
        return;
    m_pDrawDC->m_bShowCamera = 1;
    const CameraTypeRow* row = FindCameraType(m_cam.type);
    if (!row) {
        m_pDrawDC->m_bShowCamera = 0;
        MessageBox(this, QStringLiteral("Invalid camera type!"));
        return;
    }
    std::unique_ptr<CCamera> cam = NewCamera(*row);
    if (!CreateCamera(cam.get(), *row, this)) {
        // A camera that did not open shows nothing and gets no timer.
        cam->Close();
        m_pDrawDC->m_bShowCamera = 0;
        MessageBox(this, QString::fromLatin1(row->failMessage));
        return;
    }
    m_pCamera = std::move(cam);
    m_pDrawDC->m_pCamera = m_pCamera.get();
    m_pCamera->SetMirror(m_cam.mirrorX, m_cam.mirrorY);
    m_pDrawDC->m_ptCamCorner1 = Pt2d(m_cam.c1x, m_cam.c1y);
    m_pDrawDC->m_ptCamCorner2 = Pt2d(m_cam.c2x, m_cam.c2y);
    if (m_cam.calibrate) {
        m_pCamera->SetLightContrast(m_cam.light, m_cam.contrast);
        m_pCamera->SetExposure(m_cam.exposure);
        auto calib = std::make_unique<CCameraCalib>();
        if (calib->ReadCalibFile(gf_GetWorkFile(m_cam.califile))) {
            Pt2d c1 = m_pDrawDC->m_ptCamCorner1, c2 = m_pDrawDC->m_ptCamCorner2;
            calib->GetFieldCorners(c1, c2);
            const Pt2d shift(m_dCamOffsetX, m_dCamOffsetY);
            m_pDrawDC->m_ptCamCorner1 = c1 + shift;
            m_pDrawDC->m_ptCamCorner2 = c2 + shift;
            m_pCalib = std::move(calib);
            SetCameraCalib(m_pCalib.get());
        } else if (!calib->GetError().isEmpty()) {
            MessageBox(this, calib->GetError());
        }
    }
    m_camTimer.start(std::max(10, m_cam.timerMs));
    m_nCamRefresh = 0;
}

void CTolvexView::ReleaseCamera()
{
    m_camTimer.stop();
    // The camera goes first: a pushing camera may be rectifying through the calibration.
    if (m_pCamera) {
        m_pCamera->Close();
        if (m_pDrawDC && m_pDrawDC->m_pCamera == m_pCamera.get())
            m_pDrawDC->m_pCamera = nullptr;
        m_pCamera.reset();
    }
    if (m_pCalib) {
        if (GetCameraCalib() == m_pCalib.get())
            SetCameraCalib(nullptr);
        m_pCalib.reset();
    }
}

void CTolvexView::OnTimer(int id)
{
    if (id != CAMERA_TIMER)
        return;
    if (++m_nCamRefresh > CAMERA_REFRESH_TICKS - 1) {
        m_nCamRefresh = 0;
        if (m_pDrawDC)
            m_pDrawDC->InvalidateCamera();
    }
}

int CTolvexView::OnCreate()
{
    m_bCreated = true;
    ReadParamIni();
    gf_SetActiveWnd(this);
    const CTolvexCfg* cfg = gf_GetCfg();

    m_pDrawDC = new (std::nothrow) CDrawDC;
    if (!m_pDrawDC) {
        MessageBox(this, QStringLiteral("Fail create DrawDC!"));
        return -1;
    }
    // The drawing area, not the view: device pixels are the area's pixels.
    m_pDrawDC->SetWnd(GetDrawWnd());
    m_pDrawDC->SetWndDC(nullptr);
    if (cfg) {
        m_pDrawDC->SetLogMinX(cfg->m_dLogMinX);
        m_pDrawDC->SetLogMaxX(cfg->m_dLogMaxX);
        m_pDrawDC->SetLogMinY(cfg->m_dLogMinY);
        m_pDrawDC->SetLogMaxY(cfg->m_dLogMaxY);
    }
    gf_SetDrawDC(m_pDrawDC);

    m_pFennix = new (std::nothrow) CFennix;
    if (!m_pFennix) {
        MessageBox(this, QStringLiteral("Fail create DataManager!"));
        return -1;
    }
    gf_SetFennix(m_pFennix);

    // Parent: the drawing area, so that screen points map to the pixels the commands get.
    m_pCmdMgr = new (std::nothrow) CCmdMgr(GetDrawWnd());
    if (!m_pCmdMgr)
        return -1;
    m_pCmdMgr->SetDrawDocFunc([this](CDrawDC* pDC, int full) { return DrawDocument(pDC, full); });
    gf_SetCmdMgr(m_pCmdMgr);

    m_pUndoMgr = new (std::nothrow) CUndoMgr(m_pFennix);
    if (!m_pUndoMgr)
        return -1;
    m_pFennix->SetUndoMgr(m_pUndoMgr);
    if (cfg) {
        m_pUndoMgr->ModifyMaxUndoTimes(cfg->m_nUndoDepth);
        m_pUndoMgr->ModifyMaxRedoTimes(cfg->m_nRedoDepth);
    }
    gf_SetUndoMgr(m_pUndoMgr);

    m_pFontMgr = new (std::nothrow) CFontMgr(7);
    if (!m_pFontMgr)
        return -1;
    gf_SetFontMgr(m_pFontMgr);
    m_pFontMgr->Create(gf_GetWorkFile(QStringLiteral("FONT")));
    {
        // The legacy code page of shape and big fonts: custom.ini [TOLVEX_FONT] CODEPAGE.
        CQIniFile custom(gf_GetWorkFile(QStringLiteral("custom.ini")));
        custom.ReadFile();
        const QString page = custom.GetValue(QStringLiteral("TOLVEX_FONT"), QStringLiteral("CODEPAGE"));
        if (!page.isEmpty())
            m_pFontMgr->SetLegacyCodePage(page);
    }

    gf_InitMemPool();

    for (const char* name : CMD_TABLE)
        m_pCmdMgr->RegisterCmd(NewCommand(QString::fromLatin1(name)));
    m_pCmdMgr->Run(QStringLiteral("PICK"), 0, 0);

    // The plug-ins come after every built-in command, so none can take a built-in name.
    m_pPlugMgr = new (std::nothrow) CPlugMgr;
    if (m_pPlugMgr) {
        m_pPlugMgr->LoadAllPlug(gf_GetPlugPath(), m_pCmdMgr);
        gf_SetPlugMgr(m_pPlugMgr);
        if (const QStringList errors = m_pPlugMgr->GetLoadErrors(); !errors.isEmpty())
            MessageBox(this, errors.join(QLatin1Char('\n')));
    }

    if (!cfg || cfg->m_bShowRuler)
        ShowRuler();
    else
        HideRuler();

    SetupCamera();
    if (cfg && cfg->m_bShowIoMonitor)
        ShowIoMonitor(1);
    return 0;
}

void CTolvexView::OnDestroy()
{
    m_bCreated = false;
    ShowIoMonitor(0);
    ReleaseCamera();
    if (m_pFontMgr) {
        gf_SetFontMgr(nullptr);
        delete m_pFontMgr;
        m_pFontMgr = nullptr;
    }
    if (m_pUndoMgr) {
        m_pUndoMgr->Destory();
        delete m_pUndoMgr;
        m_pUndoMgr = nullptr;
        gf_SetUndoMgr(nullptr);
    }
    if (m_pFennix) {
        delete m_pFennix;
        m_pFennix = nullptr;
        gf_SetFennix(nullptr);
    }
    if (m_pCmdMgr) {
        delete m_pCmdMgr;
        m_pCmdMgr = nullptr;
        gf_SetCmdMgr(nullptr);
    }
    // After the command manager: the plug-ins' commands are gone before their libraries unload.
    if (m_pPlugMgr) {
        m_pPlugMgr->SaveStates();
        gf_SetPlugMgr(nullptr);
        delete m_pPlugMgr;
        m_pPlugMgr = nullptr;
    }
    if (m_pDrawDC) {
        delete m_pDrawDC;
        m_pDrawDC = nullptr;
        gf_SetDrawDC(nullptr);
    }
    gf_SetActiveWnd(nullptr);
    gf_ExitMemPool();
}

int CTolvexView::DrawDocument(CDrawDC* pDC, int full)
{
    if (!pDC || !m_pFennix)
        return 0;
    const int oldBuffer = pDC->GetCurBuffer();
    if (full || pDC->IsRedrawNeeded()) {
        pDC->SetCurBuffer(2);
        if (pDC->ClearBuffer(2, gf_GetColor(0))) {
            DrawGridAndWorkSpace(pDC);
            m_pFennix->DrawAllEnt(pDC);
        }
    }
    // Guide lines go over the cached picture, so showing or hiding them needs no full redraw.
    pDC->SetCurBuffer(1);
    const int copied = pDC->CopyBuffer(2, 0, 0);
    // The camera picture goes under the entities without redrawing them.
    if (copied && pDC->m_bShowCamera && pDC->m_pCamera)
        pDC->DrawCameraPicture(gf_GetColor(0));
    const CTolvexCfg* cfg = gf_GetCfg();
    // The unrolled ring of the plug-in's scan, under the document too.
    if (copied && pDC->m_bRingScan)
        pDC->DrawRingScanPicture(gf_GetColor(0), cfg ? cfg->m_dWorkAreaHeight : 0.0);
    if (copied && (!cfg || cfg->m_bShowGuideLine))
        m_pFennix->DrawAllGuildLine(pDC);
    pDC->SetCurBuffer(oldBuffer);
    // Outside a paint the window is asked to show the new picture; a paint shows it itself.
    if (copied && !pDC->GetDC(0))
        pDC->Show(1);
    return copied;
}

void CTolvexView::DrawGridAndWorkSpace(CDrawDC* pDC)
{
    if (const CTolvexCfg* cfg = gf_GetCfg()) {
        pDC->DrawGrid(*cfg);
        pDC->DrawWorkSpace(*cfg);
    }
}

void CTolvexView::OnDraw(QPainter* painter)
{
    if (s_bDrawing || !painter)
        return;
    if (painter->device() && painter->device()->devType() == QInternal::Printer)
        return;
    s_bDrawing = 1;
    int shown = 0;
    if (m_pDrawDC) {
        m_pDrawDC->SetWndDC(painter);
        // Buffer 1 already holds the picture unless the document or the mapping changed; an
        // overlay drawn outside a paint must not be wiped by a redraw.
        if (m_pCmdMgr && m_pDrawDC->IsRedrawNeeded())
            m_pCmdMgr->Draw(m_pDrawDC, 1);
        else if (m_pCmdMgr && m_pDrawDC->IsCameraRefreshNeeded())
            m_pCmdMgr->Draw(m_pDrawDC, 0);
        shown = m_pDrawDC->Show(1);
        m_pDrawDC->SetWndDC(nullptr);
    }
    if (!shown)
        CQDrawView::OnDraw(painter);
    s_bDrawing = 0;
}

int CTolvexView::OnViewMessage(int msg, quintptr wParam, quintptr lParam)
{
    switch (msg) {
    case WM_VIEW_CHANGED: return OnMsgViewChanged(wParam, lParam);
    case WM_RULER_GUIDELINE: return OnMsgRulerGuideLine(wParam, lParam);
    default: return CQDrawView::OnViewMessage(msg, wParam, lParam);
    }
}

int CTolvexView::OnMsgViewChanged(quintptr, quintptr)
{
    if (!m_pDrawDC || !m_pFennix)
        return 0;
    SetScrollBarRange(m_pFennix->GetBox());
    SetScrollBarPos(m_pDrawDC->GetLogWndOrigin());
    m_pFennix->SetPickTol(m_pDrawDC->DevLenToLogLen(PICK_TOL_PIXELS));
    return 0;
}

int CTolvexView::OnMsgRulerGuideLine(quintptr wParam, quintptr)
{
    // Temporary from either ruler: the running command resumes when the line is dropped. The
    // value only tells the orientation (0 horizontal).
    if (m_pDrawDC && m_pFennix && m_pCmdMgr)
        m_pCmdMgr->RunTemporary(QStringLiteral("GUILDLINE"), 0, wParam);
    return 0;
}

// ---------------------------------------------------------------- input

void CTolvexView::OnLButtonDown(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnLButtonDown(flags, point);
}

void CTolvexView::OnLButtonUp(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnLButtonUp(flags, point);
}

void CTolvexView::OnLButtonDblClk(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnLButtonDblClk(flags, point);
}

void CTolvexView::OnRButtonDown(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnRButtonDown(flags, point);
}

void CTolvexView::OnRButtonUp(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnRButtonUp(flags, point);
}

void CTolvexView::OnMButtonDown(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnMButtonDown(flags, point);
}

void CTolvexView::OnMButtonUp(unsigned flags, const QPoint& point)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnMButtonUp(flags, point);
}

void CTolvexView::OnMouseMove(unsigned flags, const QPoint& point)
{
    // A moving mouse holds the camera refresh back: its tick count starts again.
    m_nCamRefresh = 0;
    if (m_pCmdMgr) {
        if (const CDrawDC* dc = gf_GetDrawDC()) {
            const Pt2d p = dc->DPtoLP(QPointF(point));
            m_pCmdMgr->ShowCoor(p.x, p.y);
        }
        if ((flags & PAN_FLAGS) == PAN_FLAGS) {
            const CCommand* cur = m_pCmdMgr->GetCurCmd();
            const bool panning = cur && cur->GetCmdName() == QLatin1String("ZOOM")
                                 && cur->GetCurSubCmd() == ZOOM_SUBCMD_PAN;
            if (!panning)
                m_pCmdMgr->Run(QStringLiteral("ZOOM"), ZOOM_SUBCMD_PAN, 1);
        }
        m_pCmdMgr->OnMouseMove(flags, point);
    }
    CQDrawView::OnMouseMove(flags, point);
}

bool CTolvexView::OnMouseWheel(unsigned flags, short delta, const QPoint& point)
{
    return m_pCmdMgr && m_pCmdMgr->OnMouseWheel(flags, delta, point);
}

void CTolvexView::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (!m_pCmdMgr || m_pCmdMgr->OnKeyDown(key, repeat, flags))
        return;
    QString name;
    if (key == 'Z')
        name = QStringLiteral("UNDO");
    else if (key == 'Y')
        name = QStringLiteral("REDO");
    if (name.isEmpty() || !m_pCmdMgr->IsEnable(name, 0))
        return;
    // The Ctrl key as it is now, not as the event saw it.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        m_pCmdMgr->Run(name, 0, 0);
}

void CTolvexView::OnChar(unsigned ch, unsigned repeat, unsigned flags)
{
    if (m_pCmdMgr)
        m_pCmdMgr->OnChar(ch, repeat, flags);
}

// ---------------------------------------------------------------- command routing

namespace {

// How an item is marked: never, while its command runs, or while it runs a given sub-command.
// ROUTE_NO_UPDATE: the entry has no update handler (context-menu entries stay enabled).
enum RouteMark { ROUTE_MARK_NONE, ROUTE_MARK_NAME, ROUTE_MARK_NAME_SUB, ROUTE_NO_UPDATE };

struct RouteEntry
{
    int id;
    const char* name;
    int runSub;
    int enableSub;
    RouteMark mark;
};

// The mark "name and sub" compares the current sub-command with the run sub-command.
constexpr RouteEntry ROUTE_TABLE[] = {
    // Edit menu and system toolbar
    {57643, "UNDO", 0, 0, ROUTE_MARK_NONE},   // update: OnUpdateEditUndo
    {57644, "REDO", 0, 0, ROUTE_MARK_NONE},   // update: OnUpdateEditRedo
    {32796, "COMBINE", 0, 0, ROUTE_MARK_NONE},
    {32812, "UNCOMBINE", 0, 0, ROUTE_MARK_NONE},
    {32771, "GROUP", 0, 0, ROUTE_MARK_NONE},
    {32772, "UNGROUP", 0, 0, ROUTE_MARK_NONE},
    {32806, "HATCH", 0, 0, ROUTE_MARK_NONE},
    {32795, "TOCURVE", 0, 0, ROUTE_MARK_NONE},
    {32881, "TOCURVE", 1, 1, ROUTE_MARK_NONE},
    {32882, "OFFSET", 0, 0, ROUTE_MARK_NONE},
    {32887, "UNGROUPTEXT", 0, 0, ROUTE_MARK_NONE},
    {32885, "RESORT", 0, 0, ROUTE_MARK_NONE},
    // Draw menu and draw toolbar
    {32786, "PICK", 0, 0, ROUTE_MARK_NAME},
    {32787, "NODE", 0, 0, ROUTE_MARK_NAME},
    {32774, "DRAWPOINT", 1, 1, ROUTE_MARK_NONE},
    {32775, "DRAWBEZIER", 1, 0, ROUTE_MARK_NAME},
    {32859, "DRAWLINE", 0, 0, ROUTE_MARK_NAME},
    {32776, "DRAWRECT", 0, 0, ROUTE_MARK_NAME},
    {32777, "DRAWCIRCLE", 0, 0, ROUTE_MARK_NAME},
    {32778, "DRAWELLPISE", 0, 0, ROUTE_MARK_NAME},
    {32779, "DRAWPOLYGON", 0, 0, ROUTE_MARK_NAME},
    {32780, "TEXT", 0, 0, ROUTE_MARK_NAME_SUB},
    {32862, "TEXT", 1, 1, ROUTE_MARK_NAME_SUB},
    {32781, "IMPORTBMP", 0, 0, ROUTE_MARK_NONE},
    {32807, "IMPORTVECFILE", 0, 0, ROUTE_MARK_NONE},
    {32783, "ENTCONTROL", 1, 1, ROUTE_MARK_NONE},
    {32784, "ENTCONTROL", 2, 2, ROUTE_MARK_NONE},
    {32785, "ENTCONTROL", 3, 3, ROUTE_MARK_NONE},
    {32873, "ENTCONTROL", 4, 4, ROUTE_MARK_NONE},
    {32874, "ENTCONTROL", 5, 5, ROUTE_MARK_NONE},
    {32886, "DRAWSPIRAL", 1, 0, ROUTE_MARK_NAME},
    // Modify menu, align toolbar and modify toolbar
    {32871, "ARRAY", 0, 0, ROUTE_MARK_NONE},
    {32890, "ARRAYTEXT", 0, 0, ROUTE_MARK_NONE},
    {32818, "TRANSFORM", 0, 0, ROUTE_MARK_NONE},
    {32827, "PLASTIC", 0, 0, ROUTE_MARK_NONE},
    {32883, "ALIGN", 7, 7, ROUTE_MARK_NONE},
    {32875, "TRIM", 0, 0, ROUTE_MARK_NONE},
    {32858, "CURVEEDIT", 0, 0, ROUTE_MARK_NONE},
    {32872, "CURVEEDIT", 1, 1, ROUTE_MARK_NONE},
    {32849, "ALIGN", 0, 0, ROUTE_MARK_NONE},
    {32850, "ALIGN", 1, 1, ROUTE_MARK_NONE},
    {32851, "ALIGN", 2, 2, ROUTE_MARK_NONE},
    {32852, "ALIGN", 3, 3, ROUTE_MARK_NONE},
    {32853, "ALIGN", 4, 4, ROUTE_MARK_NONE},
    {32854, "ALIGN", 5, 5, ROUTE_MARK_NONE},
    {32855, "ALIGN", 6, 6, ROUTE_MARK_NONE},
    // Zoom toolbar
    {32798, "ZOOM", 2, 2, ROUTE_MARK_NAME_SUB},
    {32801, "ZOOM", 5, 5, ROUTE_MARK_NAME_SUB},
    {32799, "ZOOM", 0, 0, ROUTE_MARK_NONE},
    {32800, "ZOOM", 1, 1, ROUTE_MARK_NONE},
    {32802, "ZOOM", 4, 4, ROUTE_MARK_NONE},
    {32803, "ZOOM", 3, 3, ROUTE_MARK_NONE},
    {32804, "ZOOM", 10, 10, ROUTE_MARK_NONE},
    // Context menus of the drawing commands
    {32810, "DRAWBEZIER", 2, 2, ROUTE_NO_UPDATE},
    {32811, "DRAWBEZIER", 3, 3, ROUTE_NO_UPDATE},
    {32860, "DRAWLINE", 2, 2, ROUTE_NO_UPDATE},
    {32861, "DRAWLINE", 3, 3, ROUTE_NO_UPDATE},
    // Object list context menu; "ORDER" 2 is used by no entry.
    {32876, "ORDER", 0, 0, ROUTE_MARK_NONE},
    {32877, "ORDER", 1, 1, ROUTE_MARK_NONE},
    {32878, "ORDER", 3, 3, ROUTE_MARK_NONE},
    {32879, "ORDER", 4, 4, ROUTE_MARK_NONE},
};

constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;

struct CtrlEntry
{
    int id;
    quint16 code;
};
constexpr CtrlEntry CTRL_TABLE[] = {
    {57635, CTRLMSG_CUT},
    {57634, CTRLMSG_COPY},
    {57637, CTRLMSG_PASTE},
};

constexpr int ID_VIEW_RULER = 32793;
constexpr int ID_VIEW_GRID = 32791;
constexpr int ID_VIEW_GUIDELINE = 32792;
constexpr int ID_SNAP_GRID = 32790;
constexpr int ID_SNAP_GUIDELINE = 32788;
constexpr int ID_SNAP_OBJECT = 32789;
constexpr int ID_VIEW_IOSTATE = 32884;
constexpr int ID_REPEAT_COMMAND1 = 40004;
constexpr int ID_REPEAT_COMMAND2 = 40005;

struct ToggleEntry
{
    int id;
    int CTolvexCfg::*flag;
};
constexpr ToggleEntry TOGGLE_TABLE[] = {
    {ID_VIEW_RULER, &CTolvexCfg::m_bShowRuler},
    {ID_VIEW_GRID, &CTolvexCfg::m_bShowGrid},
    {ID_VIEW_GUIDELINE, &CTolvexCfg::m_bShowGuideLine},
    {ID_SNAP_GRID, &CTolvexCfg::m_bSnapGrid},
    {ID_SNAP_GUIDELINE, &CTolvexCfg::m_bSnapGuideLine},
    {ID_SNAP_OBJECT, &CTolvexCfg::m_bSnapObject},
};

constexpr int ID_FILE_IMGLIB = 32870;
constexpr int ID_SYSTEM_PARAM = 32813;
constexpr int ID_ZOOM_WORKAREA = 32804;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;

const RouteEntry* FindRoute(int id)
{
    for (const RouteEntry& e : ROUTE_TABLE)
        if (e.id == id)
            return &e;
    return nullptr;
}

const ToggleEntry* FindToggle(int id)
{
    for (const ToggleEntry& e : TOGGLE_TABLE)
        if (e.id == id)
            return &e;
    return nullptr;
}

const CtrlEntry* FindCtrl(int id)
{
    for (const CtrlEntry& e : CTRL_TABLE)
        if (e.id == id)
            return &e;
    return nullptr;
}

// "<word> <step>\t<keys>": the blank stays when there is no step to name.
QString UndoRedoText(const QString& word, const QString& step, const char* keys)
{
    return word + QLatin1Char(' ') + step + QLatin1Char('\t') + QLatin1String(keys);
}

} // namespace

bool CTolvexView::OnCmdMsg(int id)
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (const RouteEntry* e = FindRoute(id)) {
        if (cmds)
            cmds->Run(QString::fromLatin1(e->name), e->runSub, 0);
        return true;
    }
    if (const CtrlEntry* e = FindCtrl(id)) {
        if (cmds)
            cmds->OnCtrlMessage(e->code, nullptr);
        return true;
    }
    if (OnViewToggle(id))
        return true;
    if (id == ID_VIEW_IOSTATE) {
        OnViewIoState();
        return true;
    }
    if (id == ID_FILE_IMGLIB) {
        OnFileImgLib();
        return true;
    }
    if (id == ID_REPEAT_COMMAND1) {
        OnRepeatCommand1();
        return true;
    }
    if (id == ID_REPEAT_COMMAND2) {
        OnRepeatCommand2();
        return true;
    }
    if (id >= PLUG_CMD_FIRST && id <= PLUG_CMD_LAST) {
        OnPlugCommand(id);
        return true;
    }
    if (id == ID_SYSTEM_PARAM) {
        OnSystemParameter();
        return true;
    }
    switch (id) {
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_FILE_PRINT_DIRECT: OnFilePrintDirect(); return true;
    case ID_FILE_PRINT_PREVIEW: OnFilePrintPreview(); return true;
    default: break;
    }
    if (id == ID_CAMERA_CORNERS) {
        OnCameraCorners();
        return true;
    }
    if (id == ID_APPLY_POSFILE || id == ID_SAVE_POSFILE) {
        id == ID_APPLY_POSFILE ? OnApplyPosFile() : OnSavePosFile();
        return true;
    }
    return false;
}

bool CTolvexView::OnUpdateCmdUI(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return false;
    const int id = pCmdUI->m_nID;
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (id == ID_EDIT_UNDO) {
        OnUpdateEditUndo(pCmdUI);
        return true;
    }
    if (id == ID_EDIT_REDO) {
        OnUpdateEditRedo(pCmdUI);
        return true;
    }
    if (const RouteEntry* e = FindRoute(id)) {
        if (e->mark == ROUTE_NO_UPDATE)
            return false;
        if (!cmds)
            return true;
        const QString name = QString::fromLatin1(e->name);
        pCmdUI->Enable(cmds->IsEnable(name, e->enableSub));
        if (e->mark != ROUTE_MARK_NONE) {
            const CCommand* cur = cmds->GetCurCmd();
            bool marked = cur && cur->GetCmdName() == name;
            if (e->mark == ROUTE_MARK_NAME_SUB)
                marked = marked && cur->GetCurSubCmd() == e->runSub;
            pCmdUI->SetCheck(marked ? 1 : 0);
        }
        return true;
    }
    if (const CtrlEntry* e = FindCtrl(id)) {
        if (cmds)
            cmds->OnUpdateCtrlMessage(e->code, pCmdUI);
        return true;
    }
    if (OnUpdateViewToggle(pCmdUI))
        return true;
    if (id == ID_VIEW_IOSTATE) {
        OnUpdateViewIoState(pCmdUI);
        return true;
    }
    if (id == ID_REPEAT_COMMAND1) {
        OnUpdateRepeatCommand1(pCmdUI);
        return true;
    }
    if (id == ID_REPEAT_COMMAND2) {
        OnUpdateRepeatCommand2(pCmdUI);
        return true;
    }
    if (id >= PLUG_CMD_FIRST && id <= PLUG_CMD_LAST) {
        OnUpdatePlugCommand(pCmdUI);
        return true;
    }
    if (id == ID_FILE_IMGLIB) {
        pCmdUI->Enable(true);
        return true;
    }
    if (id == ID_SYSTEM_PARAM) {
        OnUpdateSystemParameter(pCmdUI);
        return true;
    }
    if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW) {
        pCmdUI->Enable(m_pDrawDC != nullptr);
        return true;
    }
    if (id == ID_CAMERA_CORNERS) {
        OnUpdateCameraCorners(pCmdUI);
        return true;
    }
    if (id == ID_APPLY_POSFILE || id == ID_SAVE_POSFILE) {
        id == ID_APPLY_POSFILE ? OnUpdateApplyPosFile(pCmdUI) : OnUpdateSavePosFile(pCmdUI);
        return true;
    }
    return false;
}

void CTolvexView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (!pCmdUI || !cmds)
        return;
    pCmdUI->Enable(cmds->IsEnable(QStringLiteral("UNDO"), 0));
    const CUndoMgr* undo = gf_GetUndoMgr();
    if (!undo)
        return;
    const QString step = undo->GetCurrUndoTimes() >= 1 ? undo->GetLastUndoName() : QString();
    pCmdUI->SetText(UndoRedoText(gf_Str(QStringLiteral("UNDO"), QStringLiteral("Undo")), step, "Ctrl+Z"));
}

void CTolvexView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (!pCmdUI || !cmds)
        return;
    pCmdUI->Enable(cmds->IsEnable(QStringLiteral("REDO"), 0));
    const CUndoMgr* undo = gf_GetUndoMgr();
    if (!undo)
        return;
    const QString step = undo->GetCurrRedoTimes() >= 1 ? undo->GetLastRedoName() : QString();
    pCmdUI->SetText(UndoRedoText(gf_Str(QStringLiteral("REDO"), QStringLiteral("Redo")), step, "Ctrl+Y"));
}

bool CTolvexView::OnViewToggle(int id)
{
    const ToggleEntry* e = FindToggle(id);
    if (!e)
        return false;
    CTolvexCfg* cfg = gf_GetCfg();
    if (!cfg)
        return true;
    int& flag = cfg->*(e->flag);
    flag = flag == 0 ? 1 : 0;
    switch (id) {
    case ID_VIEW_RULER:
        if (flag)
            ShowRuler();
        else
            HideRuler();
        break;
    case ID_VIEW_GRID:
    case ID_VIEW_GUIDELINE:
        if (CCmdMgr* cmds = gf_GetCmdMgr())
            cmds->Draw(gf_GetDrawDC(), id == ID_VIEW_GRID ? 1 : 0);
        break;
    default:
        UpdateSnapStatus();
        break;
    }
    return true;
}

bool CTolvexView::OnUpdateViewToggle(CCmdUI* pCmdUI)
{
    const ToggleEntry* e = FindToggle(pCmdUI->m_nID);
    if (!e)
        return false;
    if (const CTolvexCfg* cfg = gf_GetCfg())
        pCmdUI->SetCheck(cfg->*(e->flag));
    return true;
}

void CTolvexView::OnViewIoState()
{
    ShowIoMonitor(IsIoMonitorVisible() ? 0 : 1);
    if (CTolvexCfg* cfg = gf_GetCfg())
        cfg->m_bShowIoMonitor = IsIoMonitorVisible() ? 1 : 0;
}

void CTolvexView::OnUpdateViewIoState(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->SetCheck(IsIoMonitorVisible() ? 1 : 0);
}

void CTolvexView::RepeatCommand(int which)
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (!cmds)
        return;
    CCommand* last[2] = {};
    int subs[2] = {};
    cmds->GetLastRunCommand(last, subs);
    CCommand* cmd = last[which];
    if (!cmd)
        return;
    int sub = subs[which];
    // Repeating the line's Finish would finish nothing: start a new line instead.
    if (which == 0 && cmd->GetCmdName() == QLatin1String("DRAWLINE") && sub == 2)
        sub = 0;
    cmds->Run(cmd, sub, 0);
}

void CTolvexView::UpdateRepeatCommand(int which, CCmdUI* pCmdUI)
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    if (!pCmdUI || !cmds)
        return;
    CCommand* last[2] = {};
    int subs[2] = {};
    cmds->GetLastRunCommand(last, subs);
    pCmdUI->Enable(last[which] && cmds->IsEnable(last[which], subs[which]));
}

void CTolvexView::OnRepeatCommand1()
{
    RepeatCommand(0);
}

void CTolvexView::OnRepeatCommand2()
{
    RepeatCommand(1);
}

void CTolvexView::OnUpdateRepeatCommand1(CCmdUI* pCmdUI)
{
    UpdateRepeatCommand(0, pCmdUI);
}

void CTolvexView::OnUpdateRepeatCommand2(CCmdUI* pCmdUI)
{
    UpdateRepeatCommand(1, pCmdUI);
}

void CTolvexView::OnPlugCommand(int id)
{
    if (id < PLUG_CMD_FIRST || id > PLUG_CMD_LAST || !gf_GetPlugMgr())
        return;
    gf_GetPlugMgr()->RunPlugCommand(id - PLUG_CMD_FIRST);
}

void CTolvexView::OnUpdatePlugCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI || !gf_GetPlugMgr())
        return;
    pCmdUI->Enable(gf_GetPlugMgr()->IsEnabledPlugCommand(int(pCmdUI->m_nID) - PLUG_CMD_FIRST));
}

void CTolvexView::UpdateSnapStatus()
{
    CCmdMgr* cmds = gf_GetCmdMgr();
    const CTolvexCfg* cfg = gf_GetCfg();
    if (!cmds || !cfg)
        return;
    const auto state = [](int flag) {
        return flag ? gf_Str(QStringLiteral("ON"), QStringLiteral("On"))
                    : gf_Str(QStringLiteral("OFF"), QStringLiteral("Off"));
    };
    const QString colon = QStringLiteral(":");
    cmds->ShowSnapObject(gf_Str(QStringLiteral("OBJECT"), QStringLiteral("Object")) + colon
                         + state(cfg->m_bSnapObject));
    cmds->ShowSnapGuildLine(gf_Str(QStringLiteral("GUIDELINE"), QStringLiteral("Guildline"))
                            + colon + state(cfg->m_bSnapGuideLine));
    cmds->ShowSnapGrid(gf_Str(QStringLiteral("GRID"), QStringLiteral("Snap Grid")) + colon
                       + state(cfg->m_bSnapGrid));
}

void CTolvexView::OnFileImgLib()
{
    // Made once, owned by the main frame's window; closing it only hides it.
    if (!m_pDlgImgLib) {
        m_pDlgImgLib = new CDlgImgLib(gf_GetMainFrame() ? gf_GetMainFrame() : window());
        m_pDlgImgLib->Create(gf_GetMainFrame() ? gf_GetMainFrame() : window());
    }
    m_pDlgImgLib->ShowWindow(SW_SHOW);
}

void CTolvexView::OnIdleUpdateCmdUI()
{
    if (m_pDlgImgLib)
        m_pDlgImgLib->OnIdleUpdateCmdUI();
}

void CTolvexView::OnSystemParameter()
{
    CTolvexCfg* live = gf_GetCfg();
    if (!live)
        return;
    CTolvexCfg copy = *live;
    {
        CDlgSysParam dlg(this);
        dlg.m_pCfg = &copy;
        if (dlg.DoModal() != IDOK)
            return;
    }
    const int oldUnit = live->m_nUnitType;
    *live = copy;
    const QString cfgPath = gf_GetWorkPath() + gf_GetCfgFileName();
    const int newUnit = copy.m_nUnitType;
    int switched = SWITCH_NONE;
    if ((newUnit != 0) != (oldUnit != 0)) {
        live->m_nUnitType = oldUnit;
        switched = CommitUnitSwitch(live, newUnit, cfgPath);
    }
    if (switched == SWITCH_DONE) {
        CFennix* dm = gf_GetFennix();
        if (!ChangeAllUnitTo(live, dm, newUnit))
            AfxMessageBox(gf_Str(QStringLiteral("SAVEZELCFGFAILED"), QStringLiteral("Failed to save the board configuration!")));
        ScaleCameraPlace(gb_UnitFactor(newUnit));
        if (CDrawDC* dc = gf_GetDrawDC())
            dc->Invalidate();
        // Panels and commands that show lengths take the new unit from these two notices.
        if (dm)
            dm->SendUnitChanged();
        if (CCmdMgr* cmds = gf_GetCmdMgr())
            cmds->OnMessage(CMD_UNIT_CHANGED, quintptr(oldUnit != 0), quintptr(newUnit != 0));
        OnCmdMsg(ID_ZOOM_WORKAREA);
    }
    // Saved again after a switch: the notices may have changed it (the ring's work area). A
    // switch refused for it has told the operator.
    if (switched != SWITCH_REFUSED && !SaveTolvexCfg(cfgPath, live))
        AfxMessageBox(gf_Str(QStringLiteral("SAVECFGFAILED"), QStringLiteral("Failed to save the configuration file!")));
    if (CFennix* dm = gf_GetFennix())
        dm->UpdataBoundBox(1);
    update();
}

int CTolvexView::CommitUnitSwitch(CTolvexCfg* live, int newUnit, const QString& cfgPath)
{
    CUnitFiles files(live->m_nUnitType, newUnit);
    QStringList failed = files.Prepare();
    int refused = SWITCH_NONE;
    if (failed.isEmpty()) {
        CTolvexCfg next = *live;
        ChangeCfgUnitType(&next, newUnit);
        if (!SaveTolvexCfg(cfgPath, &next)) {
            failed << cfgPath;
            refused = SWITCH_REFUSED;
        }
    }
    if (!failed.isEmpty()) {
        files.Discard();
        AfxMessageBox(gf_Str(QStringLiteral("UNITNOTCHANGED"),
                             QStringLiteral("The unit was not changed: these files could not be written:"))
                      + QStringLiteral("\n") + failed.join(QStringLiteral("\n")));
        return refused;
    }
    const QStringList unmoved = files.Commit();
    if (!unmoved.isEmpty())
        AfxMessageBox(gf_Str(QStringLiteral("UNITFILESLATE"),
                             QStringLiteral("These files take the new unit at the next start:"))
                      + QStringLiteral("\n") + unmoved.join(QStringLiteral("\n")));
    return SWITCH_DONE;
}

void CTolvexView::ScaleCameraPlace(double f)
{
    for (double* v : {&m_cam.c1x, &m_cam.c1y, &m_cam.c2x, &m_cam.c2y, &m_dCamOffsetX, &m_dCamOffsetY})
        *v = gb_ScaleLength(*v, f);
    if (m_pCalib)
        m_pCalib->ScaleLengths(f);
    if (m_pDrawDC)
        for (Pt2d* p : {&m_pDrawDC->m_ptCamCorner1, &m_pDrawDC->m_ptCamCorner2})
            *p = Pt2d(gb_ScaleLength(p->x, f), gb_ScaleLength(p->y, f));
}

void CTolvexView::OnUpdateSystemParameter(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(gf_HasRight(QUser::WORD_SYSTEMPARAM));
}

// ---------------------------------------------------------------- camera corners

void CTolvexView::OnUpdateCameraCorners(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_pDrawDC && m_pDrawDC->m_bShowCamera);
}

void CTolvexView::OnCameraCorners()
{
    if (!m_pDrawDC || !m_pDrawDC->m_bShowCamera || !m_pDrawDC->m_pCamera)
        return;
    const QString path = gf_GetWorkFile(PARAM_INI);
    CQIniFile ini(path);
    Pt2d c1, c2;
    int mirrorX = 0, mirrorY = 0;
    if (ini.ReadFile()) {
        c1 = Pt2d(ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER1X")),
                  ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER1Y")));
        c2 = Pt2d(ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER2X")),
                  ini.GetValueF(PARAM, QStringLiteral("CAMERACORNER2Y")));
        mirrorX = ini.GetValueI(PARAM, QStringLiteral("CAMERAMIRRORX"));
        mirrorY = ini.GetValueI(PARAM, QStringLiteral("CAMERAMIRRORY"));
        m_dCamOffsetX = ini.GetValueF(PARAM, QStringLiteral("CAMERAOFFSETX"));
        m_dCamOffsetY = ini.GetValueF(PARAM, QStringLiteral("CAMERAOFFSETY"));
    }
    const CCameraCalib* calib = GetCameraCalib();
    CDlgCameraCalib dlg(this);
    dlg.m_nMirrorX = mirrorX;
    dlg.m_nMirrorY = mirrorY;
    dlg.m_dX = c1.x;
    dlg.m_dY = c1.y;
    dlg.m_dWidth = c2.x - c1.x;
    dlg.m_dHeight = c2.y - c1.y;
    if (calib) {
        dlg.m_bCalibrated = 1;
        dlg.m_dX = m_dCamOffsetX;
        dlg.m_dY = m_dCamOffsetY;
    }
    if (dlg.DoModal() == IDOK) {
        mirrorX = dlg.m_nMirrorX;
        mirrorY = dlg.m_nMirrorY;
        ini.SetValueI(PARAM, QStringLiteral("CAMERAMIRRORX"), mirrorX, 1);
        ini.SetValueI(PARAM, QStringLiteral("CAMERAMIRRORY"), mirrorY, 1);
        if (calib) {
            // The stored corners stay: the dialog edited only the shift of the field.
            m_dCamOffsetX = dlg.m_dX;
            m_dCamOffsetY = dlg.m_dY;
        } else {
            c1 = Pt2d(dlg.m_dX, dlg.m_dY);
            c2 = Pt2d(dlg.m_dX + dlg.m_dWidth, dlg.m_dY + dlg.m_dHeight);
            ini.SetValueF(PARAM, QStringLiteral("CAMERACORNER1X"), c1.x, 1);
            ini.SetValueF(PARAM, QStringLiteral("CAMERACORNER1Y"), c1.y, 1);
            ini.SetValueF(PARAM, QStringLiteral("CAMERACORNER2X"), c2.x, 1);
            ini.SetValueF(PARAM, QStringLiteral("CAMERACORNER2Y"), c2.y, 1);
        }
        ini.SetValueF(PARAM, QStringLiteral("CAMERAOFFSETX"), m_dCamOffsetX, 1);
        ini.SetValueF(PARAM, QStringLiteral("CAMERAOFFSETY"), m_dCamOffsetY, 1);
        if (!ini.WriteFile())
            MessageBox(this, QStringLiteral("Can not save ") + path);
        if (calib) {
            calib->GetFieldCorners(c1, c2);
            const Pt2d shift(m_dCamOffsetX, m_dCamOffsetY);
            m_pDrawDC->m_ptCamCorner1 = c1 + shift;
            m_pDrawDC->m_ptCamCorner2 = c2 + shift;
        } else {
            m_pDrawDC->m_pCamera->SetMirror(mirrorX, mirrorY);
            m_pDrawDC->m_ptCamCorner1 = c1;
            m_pDrawDC->m_ptCamCorner2 = c2;
        }
    }
    m_pDrawDC->Invalidate();
}
