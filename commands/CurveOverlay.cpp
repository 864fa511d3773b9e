#include "commands/CurveOverlay.h"

#include "commands/CurveSections.h"
#include "platform/fennix/drawing/DrawColors.h"
#include "platform/fennix/drawing/DrawDC.h"
#include "platform/gometa/SectChain.h"

#include <QPainter>

using namespace CurveSections;

namespace {

// Half the side of a handle's square, in pixels.
constexpr double SQUARE_HALF = 2.0;
// The section being placed shows black.
const QRgb PLAIN_COLOUR = qRgb(0, 0, 0);
// The node pick box shows yellow.
const QRgb BOX_COLOUR = qRgb(255, 255, 0);

} // namespace

void CurveOverlay::AddPlainBand(const CBezier& pend, const Pt2d& node, bool held, bool curveExists, bool drawing)
{
    const CBezier& b = pend;
    const Pt2d m = Mirror(b.P[2], node);
    if (!held) {
        arms.emplace_back(b.P[0], b.P[1]);
        squares.push_back(b.P[1]);
        if (!curveExists)
            squares.push_back(b.P[0]);
        return;
    }
    if (!curveExists) {
        // The first node's drag shows no section yet.
        if (drawing)
            curves.push_back({b, PLAIN_COLOUR});
        arms.emplace_back(b.P[2], b.P[3]);
        arms.emplace_back(b.P[3], m);
        squares.insert(squares.end(), {b.P[0], b.P[2], b.P[3], m});
        return;
    }
    curves.push_back({b, PLAIN_COLOUR});
    arms.emplace_back(b.P[0], b.P[1]);
    arms.emplace_back(b.P[2], b.P[3]);
    arms.emplace_back(b.P[3], m);
    squares.insert(squares.end(), {b.P[1], b.P[2], b.P[3], m});
}

void CurveOverlay::AddWithArms(const CBezier& bez, QRgb colour)
{
    curves.push_back({bez, colour});
    arms.emplace_back(bez.P[0], bez.P[1]);
    arms.emplace_back(bez.P[3], bez.P[2]);
    squares.push_back(bez.P[1]);
    squares.push_back(bez.P[2]);
}

void CurveOverlay::AddNodes(const CSectChain& chain, bool withHandles)
{
    int picked = 0;
    const CSectObject* pickedStart = nullptr;
    bool pickedEnd = false;
    for (const CSectObject* s = chain.GetSectHead(); s; s = s->GetNext()) {
        nodes.push_back({s->GetStart(), IsPicked(s, 0)});
        if (IsPicked(s, 0)) {
            ++picked;
            pickedStart = s;
        }
        if (!s->GetNext()) {
            nodes.push_back({s->GetEnd(), IsPicked(s, 1)});
            if (IsPicked(s, 1)) {
                ++picked;
                pickedEnd = true;
            }
        }
    }
    if (picked != 1 || !withHandles)
        return;
    if (pickedStart) {
        // The handles a Ctrl handle drag can grab: both sections' at the node.
        if (const CSectObject* r = pickedStart->GetPrev()) {
            const CBezier rb = Bezier(r);
            handles.emplace_back(rb.P[0], rb.P[1]);
            handles.emplace_back(rb.P[3], rb.P[2]);
        }
        const CBezier sb = Bezier(pickedStart);
        handles.emplace_back(sb.P[0], sb.P[1]);
        handles.emplace_back(sb.P[3], sb.P[2]);
    } else if (pickedEnd) {
        const CBezier tb = Bezier(chain.GetSectTail());
        handles.emplace_back(tb.P[3], tb.P[2]);
    }
}

void CurveOverlay::Paint(CDrawDC* dc, QPainter* p) const
{
    if (!dc || !p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->setBrush(Qt::NoBrush);
    for (const Curve& c : curves) {
        p->setPen(QPen(QColor::fromRgb(gf_GetXORColor(c.colour)), 0));
        dc->Draw_Bezier(p, c.bez, 1);
    }
    const QPen dotted(QColor::fromRgb(gf_GetXORColor(7)), 0, Qt::DotLine);
    const QPen nodePen(QColor::fromRgb(gf_GetXORColor(6)), 0);
    const auto square = [dc](const Pt2d& pt) {
        const QPointF d = dc->LPtoDP(pt);
        return QRectF(d.x() - SQUARE_HALF, d.y() - SQUARE_HALF, 2 * SQUARE_HALF, 2 * SQUARE_HALF);
    };
    p->setPen(dotted);
    for (const auto& a : arms)
        dc->Draw_Line(p, a.first, a.second, nullptr, 1);
    p->setPen(nodePen);
    for (const Pt2d& s : squares)
        p->drawRect(square(s));
    for (const auto& h : handles) {
        p->setPen(dotted);
        dc->Draw_Line(p, h.first, h.second, nullptr, 1);
        // XOR with white inverts the square around the handle.
        p->fillRect(square(h.second), Qt::white);
    }
    p->setPen(nodePen);
    for (const Node& n : nodes)
        dc->Draw_Node(p, n.pt, n.picked ? NODE_PICKED : 0, 2);
    if (box)
        dc->XOR_DrawBox(p, boxA, boxB, BOX_COLOUR, 2, 0, 1);
    p->restore();
}
