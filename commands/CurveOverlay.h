#pragma once

// What the curve command shows over the document picture while it draws: a plain list of
// items, built from the command's state by CCmdDrawBezier::BuildOverlay and painted in XOR
// (RasterOp_SourceXorDestination, no antialiasing) with the XOR colour table, so that tests can
// check what is shown without reading pixels.

#include "platform/gometa/Bezier.h"

#include <QRgb>

#include <utility>
#include <vector>

class CDrawDC;
class CSectChain;
class QPainter;

struct CurveOverlay
{
    struct Curve
    {
        CBezier bez;
        QRgb colour;   // the colour shown over the background
    };
    struct Node
    {
        Pt2d pt;
        bool picked;
    };
    std::vector<Curve> curves;
    std::vector<std::pair<Pt2d, Pt2d>> arms;      // dotted handle arms
    std::vector<Pt2d> squares;                    // small squares (handles, nodes being placed)
    std::vector<std::pair<Pt2d, Pt2d>> handles;   // node to handle, the handle's square inverted
    std::vector<Node> nodes;                      // the nodes of the curve being drawn
    bool box = false;                             // the node pick box
    Pt2d boxA;
    Pt2d boxB;

    // The band of plain drawing: the pending section pend whose last node is node. While the
    // button is held (held) the section (once a second node exists: drawing or curveExists),
    // its arms and the node's mirrored handle; between presses only the outgoing handle.
    void AddPlainBand(const CBezier& pend, const Pt2d& node, bool held, bool curveExists, bool drawing);
    // A section with its two arms and squares at its handles.
    void AddWithArms(const CBezier& bez, QRgb colour);
    // Every node of the chain (the start of each section and the end of the last); when exactly
    // one is picked and withHandles is set, the handles of the sections at it, far ones included.
    void AddNodes(const CSectChain& chain, bool withHandles);
    // Paints every item into p (the shown buffer's painter); the painter's state is kept.
    void Paint(CDrawDC* dc, QPainter* p) const;
};
