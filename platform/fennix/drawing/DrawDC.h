#pragma once

// The view's drawing context. Maps document units (Y up) to device pixels (Y down), keeps the
// two picture buffers and offers the primitives every entity and command draws with.
//
// Buffers (QImage, one pixel per device pixel, the window's size):
//   2  the cached picture of the document; redrawn only when the document or the mapping changes
//   1  the picture shown: a copy of 2 with the running command's overlays drawn over it
//   0  not a buffer: the device context given with SetWndDC (the window's painter during a
//      paint, or a printer / image painter for a private context), drawn on directly
// Each buffer keeps its own QPainter for as long as the buffer lives, so a pen or raster mode
// selected into GetCurDC() stays until the caller restores it.
//
// Overlays are drawn in XOR (QPainter::RasterOp_SourceXorDestination, no antialiasing) into
// buffer 1 and erased by drawing them again.
//
// Painting: the view's paint event gives its painter with SetWndDC, then
//   - when IsRedrawNeeded(): CCmdMgr::Draw(dc, 1), which redraws buffer 2, copies it into 1,
//     draws the overlays and ends with Show(1);
//   - otherwise only Show(1): buffer 1 already holds the picture (an XOR overlay drawn outside a
//     paint must not be wiped by a redraw the command does not know of);
// and takes the painter back with SetWndDC(nullptr).
//
// Colours are QRgb (0xAARRGGBB).

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QRgb>

#include <memory>
#include <vector>

class CBezier;
class CCamera;
class CDIB;
class CMatrix2d;
class CSectChain;
class CSectObject;
class CTolvexCfg;
class QWidget;

// Raster operation of CopyBuffer: plain copy (the only one supported).
constexpr unsigned SRCCOPY = 0x00CC0020;

class CDrawDC
{
public:
    CDrawDC();
    virtual ~CDrawDC();
    CDrawDC(const CDrawDC&) = delete;
    CDrawDC& operator=(const CDrawDC&) = delete;

    // ------------------------------------------------------------ window and device contexts
    // The window shown (not owned). Invalidate, InvalidateRect and Show ask it to repaint; its
    // size becomes the device window size when it has one.
    void SetWnd(QWidget* wnd);
    QWidget* GetWnd() const;
    // The device context of buffer 0: the window's painter during a paint, or a printer or image
    // painter; null takes it back. Not owned.
    void SetWndDC(QPainter* dc) { m_pWndDC = dc; }
    // GetDC(0): the painter of SetWndDC. GetDC(1): buffer 1's painter, non-null only when a
    // window is set and the buffers exist (the window can draw). GetDC(2): buffer 2's painter
    // when the buffers exist. Null for other numbers.
    QPainter* GetDC(int n);
    // The painter of the current buffer; null when that buffer does not exist.
    QPainter* GetCurDC();
    // 0, 1 or 2; 0 for any other number, the current buffer is then unchanged.
    int SetCurBuffer(int n);
    int GetCurBuffer() const { return m_nCurBuffer; }
    // The buffer image (1 or 2), null when there is none. Read only: draw through GetDC.
    const QImage* GetBuffer(int n) const;

    // ------------------------------------------------------------ size, extent and mapping
    // Device window size in pixels; the buffers follow it (made at the new size, filled with the
    // background colour). A size of 0 in either direction drops the buffers.
    void SetWndSize(int width, int height);
    void OnSize(int width, int height) { SetWndSize(width, height); }
    void SetDevWndWidth(int width) { SetWndSize(width, m_nHeight); }
    void SetDevWndHeight(int height) { SetWndSize(m_nWidth, height); }
    int GetDevWndWidth() const { return m_nWidth; }
    int GetDevWndHeight() const { return m_nHeight; }

    // Logical drawing extent: the area the scroll bars range over.
    void SetLogMinX(double v) { m_logExtent.x1 = v; }
    void SetLogMaxX(double v) { m_logExtent.x2 = v; }
    void SetLogMinY(double v) { m_logExtent.y1 = v; }
    void SetLogMaxY(double v) { m_logExtent.y2 = v; }
    double GetLogMinX() const { return m_logExtent.x1; }
    double GetLogMaxX() const { return m_logExtent.x2; }
    double GetLogMinY() const { return m_logExtent.y1; }
    double GetLogMaxY() const { return m_logExtent.y2; }

    // Scale: the length of one pixel in document units (> 0; other values are ignored).
    void SetScale(double unitsPerPixel);
    double GetScale() const { return m_dScale; }
    // The document point shown at the centre of the window.
    void SetCenter(const Pt2d& center);
    Pt2d GetCenter() const { return m_center; }
    void SetLogWndCenter(const Pt2d& center) { SetCenter(center); }
    Pt2d GetLogWndCenter() const { return m_center; }
    // The document point at the window's top-left pixel corner (min X, max Y): the scroll position.
    Pt2d GetLogWndOrigin() const { return DPtoLP(QPointF(0, 0)); }

    Pt2d DPtoLP(const QPointF& device) const;
    QPointF LPtoDP(const Pt2d& logical) const;
    double DevLenToLogLen(double pixels) const { return pixels * m_dScale; }
    double LogLenToDevLen(double length) const { return length / m_dScale; }
    // The document box the window shows (left, bottom, right, top); the centre point alone
    // while the window has no size.
    Box2d GetLogWndBox() const;

    // ------------------------------------------------------------ repaint and buffers
    // Repaint the window; the cached picture must be redrawn.
    void Invalidate();
    // The same for the window area that shows a document box (grown by a few pixels for pens and
    // marks). An empty box repaints nothing.
    void InvalidateRect(const Box2d& box);
    // True while buffer 2 does not match the document or the mapping: after Invalidate,
    // InvalidateRect, a new size, scale or centre. ClearBuffer(2, ...) clears it, since every
    // redraw of the document picture starts with it.
    bool IsRedrawNeeded() const { return m_bRedraw; }

    // Fills buffer n (0, 1, 2) with a colour. 0 when it does not exist.
    int ClearBuffer(int n, QRgb colour);
    // Copies a buffer into the current one, shifted by (dx, dy) device pixels (right, down).
    // mode 4 or 2: the cached picture (buffer 2); mode 1: buffer 1. rop must be SRCCOPY.
    // Pixels the shifted copy does not cover keep their colour. 0 on a bad argument or a
    // missing buffer.
    int CopyBuffer(int mode, int dx, int dy, unsigned rop = SRCCOPY);
    // Puts a buffer on the screen. Show(1): buffer 1 as it is. Show(2): buffer 2, the picture
    // without overlays (it is copied into buffer 1 first). With a device context from SetWndDC
    // the buffer is drawn onto it at once; otherwise the window is asked to repaint and its
    // paint presents buffer 1. 0 for other numbers or a missing buffer.
    int Show(int n);

    // ------------------------------------------------------------ mouse capture
    // The window keeps the mouse while a drag runs.
    void CaptureCursor();
    void ReleaseCursor();
    bool IsCaptureCursor() const { return m_bCapture; }

    // ------------------------------------------------------------ primitives
    // dc: the painter to draw on, null for the current one. Unless stated, the last argument 1
    // means the points are document coordinates, 0 that they are already device pixels.
    // The pen, brush and raster mode are those selected into the painter. Each returns 1, or 0
    // when there is nothing to draw on.

    // XOR rubber band between two corners: pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
    // 4 dash-dot-dot), width in pixels (0 thinnest). colour is what the band shows over the
    // background (gf_GetXORColor of it is XORed in). Without a dc it goes into buffer 1 and the
    // window is asked to show it. Drawing the same band twice restores every pixel.
    int XOR_DrawBox(QPainter* dc, const Pt2d& a, const Pt2d& b, QRgb colour, int penStyle,
                    int width, int flag);

    int Draw_Line(QPainter* dc, const Pt2d& a, const Pt2d& b, const CMatrix2d* m = nullptr,
                  int flag = 1);
    int Draw_PLine(QPainter* dc, const Pt2d* pts, int count, const CMatrix2d* m = nullptr,
                   int flag = 1);
    // The rectangle with the two opposite corners (through the matrix: its image).
    int Draw_Box(QPainter* dc, const Pt2d& a, const Pt2d& b, const CMatrix2d* m = nullptr,
                 int flag = 1);
    // Any section (arc, circle, ellipse, ...), flattened to within half a pixel.
    int Draw_Arc(QPainter* dc, const CSectObject* sect, int flag = 1);
    int Draw_Bezier(QPainter* dc, const CBezier& bez, int flag = 1);
    int Draw_Chain(QPainter* dc, const CSectChain* chain, const CMatrix2d* m = nullptr,
                   int flag = 1);
    // Handle lines of bezier segment seg of a bezier section: start node to its handle and end
    // node to its handle. 0 for other sections or a bad segment.
    int Draw_BezCtrl(QPainter* dc, const CSectObject* sect, int seg);
    // One handle: a line from the node to the handle and a small square at the handle.
    int Draw_Ctrl(QPainter* dc, const Pt2d& node, const Pt2d& handle);
    // Node mark (document point): a square of half-side size pixels, filled when the flag byte
    // has NODE_PICKED. The first node of a chain (Draw_NodeHead) gets a second square around.
    int Draw_Node(QPainter* dc, const Pt2d& p, unsigned char flag = 0, int size = 2);
    int Draw_NodeHead(QPainter* dc, const Pt2d& p, unsigned char flag = 0, int size = 2);
    // Segment-pick mark: a diamond of 4 pixels about the document point.
    int Draw_PickPoint(QPainter* dc, const Pt2d& p);

    // The entities' calls: document coordinates, current painter. SetColor sets the colour of
    // the current painter's pen (its style and width stay).
    virtual void SetColor(QRgb color);
    QRgb GetColor() const { return m_color; }
    virtual void DrawLine(const Pt2d& a, const Pt2d& b);
    virtual void DrawPolyline(const Pt2d* pts, int count, bool closed = false);
    // A point mark of 3 x 3 pixels.
    virtual void DrawPoint(const Pt2d& p);
    // Fills the closed polygon (non-zero winding) in the current pen's colour, without an edge.
    virtual void FillPolygon(const Pt2d* pts, int count);

    // ------------------------------------------------------------ grid and work area
    // What the document picture shows under the entities, drawn on the current painter in the
    // colour table's grid and work-space colours. Each returns 1 when it drew, 0 when switched
    // off, without a painter, or for sizes that are not finite.
    // The grid: lines on the multiples of the grid distance (where the grid snap lands) across
    // the window; where they would lie closer than GRID_MIN_PIXELS only every 2nd, 4th, ...
    // line is drawn, so a far zoom shows a thinner grid rather than a filled window.
    static constexpr int GRID_MIN_PIXELS = 5;
    int DrawGrid(const CTolvexCfg& cfg);
    // The work area: its rectangle, or the ellipse inscribed in it with the circle setting, and
    // with the centre-cross setting a cross through its centre across it.
    int DrawWorkSpace(const CTolvexCfg& cfg);

    // Brackets a walk of the entity calls above over the current buffer, such as the whole
    // document picture (CEntityDrawScope closes it). Inside it the painter's state is checked
    // once instead of on every call, and colour changes reach the painter's pen when the walk
    // ends or when the painter is taken (GetDC, GetCurDC); taking the painter or changing the
    // buffer inside a walk ends these savings for the rest of it. The picture is the same.
    // Brackets nest.
    void BeginEntityDraw();
    void EndEntityDraw();

    // ------------------------------------------------------------ camera
    // Set by the view; the context never owns the camera.
    int m_bShowCamera = 0;            // the camera picture is on
    CCamera* m_pCamera = nullptr;     // the current camera, null when there is none
    Pt2d m_ptCamCorner1;              // lower-left corner of the camera picture (document)
    Pt2d m_ptCamCorner2;              // upper-right corner

    // Lays the current camera's frame under the document in buffer 1 (grabbing a new frame
    // after InvalidateCamera or for a camera not grabbed before): between the
    // two corners, every pixel of buffer 1 that shows the background colour takes the camera's
    // pixel (nearest). The entities (buffer 2) are not redrawn. 1 when a picture was laid.
    int DrawCameraPicture(QRgb background);
    // Only the camera picture changed: the window repaints, buffer 2 stays valid.
    void InvalidateCamera();
    bool IsCameraRefreshNeeded() const { return m_bCameraDirty; }

    // ------------------------------------------------------------ ring scan
    // Set by the ring plug-in when its scan is enabled.
    int m_bRingScan = 0;
    // The unrolled ring (8-bit strip, owned) and its length in document units; the new strip
    // replaces the old one, which is deleted.
    void SetRingScanPicture(std::unique_ptr<CDIB> strip, double length);
    const CDIB* GetRingScanPicture() const { return m_pScanDib.get(); }
    double GetRingScanLength() const { return m_dScanLength; }
    // Lays the strip under the document in buffer 1 as DrawCameraPicture does: centred on the
    // origin, the length wide and as high as the camera's picture (camera height times the
    // calibration's y scale), or workHeight without a calibrated camera. 1 when laid.
    int DrawRingScanPicture(QRgb background, double workHeight);

private:
    QPointF Map(const Pt2d& p) const
    {
        return QPointF(m_dHalfW + (p.x - m_center.x) * m_dInvScale,
                       m_dHalfH - (p.y - m_center.y) * m_dInvScale);
    }
    QPointF MapAs(const Pt2d& p, int flag) const { return flag ? Map(p) : QPointF(p.x, p.y); }
    QPainter* Target(QPainter* dc) { return dc ? dc : PainterOf(m_nCurBuffer); }
    // Target for drawing through the painter itself: a colour an entity walk holds back is
    // given to its pen first.
    QPainter* QtTarget(QPainter* dc);
    QPainter* PainterOf(int n);
    void MakeBuffers();
    void DropBuffers();
    void RequestShow();
    // Maps the points (through m when given, as document points when flag is set) and draws
    // them as a polyline.
    int DrawPoints(QPainter* dc, const Pt2d* pts, int count, const CMatrix2d* m, int flag,
                   bool closed);
    // Draws m_dev (already mapped) as a polyline; drops it when a point is not finite.
    void DrawDev(QPainter* p, bool closed);
    // The buffer behind p when p is one of ours and draws plain lines: a solid, opaque pen of
    // one pixel, source-over, no antialiasing, transform, clip or opacity. Such lines are
    // written into the buffer directly. Null otherwise.
    QImage* PlainBuffer(QPainter* p);
    double FlattenTol(const CMatrix2d* m) const;
    // The pen of the painter p gets colour (its style and width stay).
    void ApplyColor(QPainter* p, QRgb color);
    // The painter of the running entity walk, checked plain once; null outside a walk, when
    // it is not plain, or once the painter was taken.
    QPainter* WalkPainter();
    // Gives the walk's painter the colour it holds back.
    void ApplyPending();
    // Before the painter is handed out or changed: the pending colour is given and the walk's
    // savings end.
    void Settle();

    double m_dScale = 0.1;
    double m_dInvScale = 10.0;
    Pt2d m_center;
    int m_nWidth = 0;
    int m_nHeight = 0;
    double m_dHalfW = 0.0;
    double m_dHalfH = 0.0;
    Box2d m_logExtent;

    QPointer<QWidget> m_pWnd;
    QPainter* m_pWndDC = nullptr;
    QImage m_buf1;
    QImage m_buf2;
    QPainter m_dc1;
    QPainter m_dc2;
    int m_nCurBuffer = 1;
    bool m_bRedraw = true;
    bool m_bCapture = false;
    bool m_bGrabbed = false;
    bool m_bCameraDirty = false;
    const CCamera* m_pGrabbedCamera = nullptr;   // the camera of the last grab
    std::unique_ptr<CDIB> m_pScanDib;
    double m_dScanLength = 0.0;
    QRgb m_color = 0xff000000;

    // Pens SetColor made from the owner painter's pen, one per colour; m_nPenSet is the one it
    // set last.
    struct ColorPen
    {
        QRgb color;
        QPen pen;
    };
    std::vector<ColorPen> m_pens;
    const QPainter* m_pPenOwner = nullptr;
    size_t m_nPenSet = 0;

    // The entity walk: its depth, its plain painter with the buffer's bits and the pixel of the
    // colour set last, and whether that colour still has to reach the pen.
    int m_nEntityDraw = 0;
    bool m_bWalkSpoiled = false;
    QPainter* m_pWalk = nullptr;
    uchar* m_pWalkBits = nullptr;
    qsizetype m_nWalkStride = 0;
    quint32 m_nWalkPixel = 0;
    bool m_bPenPending = false;

    // Scratch for flattening and mapping, reused so that drawing does not allocate per call.
    std::vector<Pt2d> m_log;
    std::vector<QPointF> m_dev;
};

// Brackets an entity walk of a drawing context (BeginEntityDraw ... EndEntityDraw).
class CEntityDrawScope
{
public:
    explicit CEntityDrawScope(CDrawDC* dc) : m_pDC(dc)
    {
        if (m_pDC)
            m_pDC->BeginEntityDraw();
    }
    ~CEntityDrawScope()
    {
        if (m_pDC)
            m_pDC->EndEntityDraw();
    }
    CEntityDrawScope(const CEntityDrawScope&) = delete;
    CEntityDrawScope& operator=(const CEntityDrawScope&) = delete;

private:
    CDrawDC* m_pDC;
};
