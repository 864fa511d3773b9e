#include "app/TolvexView.h"

#include "app/CmdFile.h"
#include "app/CmdGuideLine.h"
#include "app/CmdRedo.h"
#include "app/CmdUnavailable.h"
#include "app/CmdUndo.h"
#include "platform/fennix/CmdDefs.h"
#include "platform/fennix/CmdMgr.h"
#include "platform/fennix/Command.h"
#include "platform/fennix/DrawColors.h"
#include "platform/fennix/DrawDC.h"
#include "platform/fennix/Fennix.h"
#include "platform/fennix/PathService.h"
#include "platform/fennix/QIniFile.h"
#include "platform/fennix/Registry.h"
#include "platform/fennix/TolvexCfg.h"
#include "platform/fennix/UndoMgr.h"
#include "platform/gometa/Gometa.h"
#include "platform/plarn/Ruler.h"
#include "platform/ui/MessageBox.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

#include <new>

namespace {

struct CmdEntry
{
    const char* name;
    int category;
};

// Registration order matters: update handlers and broadcasts visit commands in it.
constexpr CmdEntry CMD_TABLE[] = {
    {"PICK", CMDCAT_FILE},          {"ZOOM", CMDCAT_ZOOM},
    {"UNDO", CMDCAT_FILE},          {"REDO", CMDCAT_FILE},
    {"FILE", CMDCAT_FILE},          {"GUILDLINE", CMDCAT_FILE},
    {"DRAWRECT", CMDCAT_DRAW},      {"DRAWLINE", CMDCAT_DRAW},
    {"DRAWPOINT", CMDCAT_DRAW},     {"DRAWCIRCLE", CMDCAT_DRAW},
    {"DRAWELLPISE", CMDCAT_DRAW},   {"DRAWPOLYGON", CMDCAT_DRAW},
    {"DRAWBEZIER", CMDCAT_DRAW},    {"DRAWSPIRAL", CMDCAT_DRAW},
    {"ENTCONTROL", CMDCAT_DRAW},    {"TOCURVE", CMDCAT_CHANGE},
    {"GROUP", CMDCAT_CHANGE},       {"ORDER", CMDCAT_CHANGE},
    {"UNGROUP", CMDCAT_CHANGE},     {"COMBINE", CMDCAT_CHANGE},
    {"UNCOMBINE", CMDCAT_CHANGE},   {"HATCH", CMDCAT_CHANGE},
    {"OFFSET", CMDCAT_DRAW},        {"TRIM", CMDCAT_CHANGE},
    {"ALIGN", CMDCAT_CHANGE},       {"TRANSFORM", CMDCAT_CHANGE},
    {"ARRAY", CMDCAT_CHANGE},       {"PLASTIC", CMDCAT_CHANGE},
    {"CURVEEDIT", CMDCAT_CHANGE},   {"IMPORTBMP", CMDCAT_FILE},
    {"IMPORTVECFILE", CMDCAT_FILE}, {"TEXT", CMDCAT_DRAW},
    {"NODE", CMDCAT_CHANGE},        {"RESORT", CMDCAT_CHANGE},
    {"UNGROUPTEXT", CMDCAT_CHANGE}, {"ARRAYTEXT", CMDCAT_CHANGE},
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
int CTolvexView::s_nCamRefreshCount = 0;

CTolvexView::CTolvexView(QWidget* parent) : CQDrawView(parent)
{
    // Seam: the print layout (CPrintLayout) is created here once printing exists.
}

CTolvexView::~CTolvexView()
{
    if (m_bCreated)
        OnDestroy();
    // Seam: the camera calibration, the image-library dialog and the print layout are deleted
    // here once they exist.
}

CCommand* CTolvexView::NewCommand(const QString& name, int category)
{
    if (name == QLatin1String("UNDO"))
        return new CCmdUndo();
    if (name == QLatin1String("REDO"))
        return new CCmdRedo();
    if (name == QLatin1String("GUILDLINE"))
        return new CCmdGuideLine();
    if (name == QLatin1String("FILE"))
        return new CCmdFile();
    // The other commands hold their place until their own classes are built.
    return new CCmdUnavailable(name, nullptr, category);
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
    // Seam: the camera keys (CAMERA, CAMERACALI, CAMERATYPE, corners, mirror, CAMERATIMER,
    // CAMERACALIFILENAME) and the calibration file's [Camera] section are read here once the
    // camera classes exist.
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

    // Seam: the font manager (CFontMgr, flags 7) is created, registered (gf_SetFontMgr) and
    // given its fonts here once it exists; until then the registry holds none.

    gf_InitMemPool();

    for (const CmdEntry& e : CMD_TABLE)
        m_pCmdMgr->RegisterCmd(NewCommand(QString::fromLatin1(e.name), e.category));
    m_pCmdMgr->Run(QStringLiteral("PICK"), 0, 0);

    // Seam: the menu captions (SetMenuTexts) are set here once the menu exists.
    // Seam: the plug-in manager (CPlugMgr) is created, loads every plug-in and is registered
    // (gf_SetPlugMgr) here, after every built-in command, once it exists.

    if (!cfg || cfg->m_bShowRuler)
        ShowRuler();
    else
        HideRuler();

    // Seam: the camera set-up (drawing context's camera, calibration, timer 11) runs here when
    // "res\param.ini" asks for a camera, once the camera classes exist.
    // Seam: the IO monitor is shown here when the configuration asks for it, once it exists.
    return 0;
}

void CTolvexView::OnDestroy()
{
    m_bCreated = false;
    // Seam: the IO monitor is destroyed and the camera timer stopped here once they exist.
    // Seam: the font manager is deleted here, first (gf_SetFontMgr(nullptr)).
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
    // Seam: the plug-in manager is deleted here (gf_SetPlugMgr(nullptr)).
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
        if (pDC->ClearBuffer(2, gf_GetColor(0)))
            m_pFennix->DrawAllEnt(pDC);
    }
    // Guide lines go over the cached picture, so showing or hiding them needs no full redraw.
    pDC->SetCurBuffer(1);
    const int copied = pDC->CopyBuffer(2, 0, 0);
    const CTolvexCfg* cfg = gf_GetCfg();
    if (copied && (!cfg || cfg->m_bShowGuideLine))
        m_pFennix->DrawAllGuildLine(pDC);
    pDC->SetCurBuffer(oldBuffer);
    // Outside a paint the window is asked to show the new picture; a paint shows it itself.
    if (copied && !pDC->GetDC(0))
        pDC->Show(1);
    return copied;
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
    if (m_pDrawDC && m_pFennix && m_pCmdMgr)
        m_pCmdMgr->Run(QStringLiteral("GUILDLINE"), 0, wParam);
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
    // A moving mouse holds the camera refresh back.
    s_nCamRefreshCount = 0;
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
