#pragma once

// The colour tables of the drawing context.
//
// gf_GetColor(i):
//   0 background        (configuration: background)
//   1 work space        (configuration: work space)
//   2 grid              (configuration: grid)
//   3 guide lines       (configuration: guide line)
//   4 pick frame        black
//   5 snap mark         magenta
//   6 nodes, segment-pick mark   blue
//   7 handles and previews       red
//   8 drag preview pen           light blue
// Without a configuration record the first four take its defaults. Other indices give black.
//
// gf_GetXORColor gives the pen colour for XOR drawing (RasterOp_SourceXorDestination) that shows
// the colour over the background: colour XOR background, opaque. By index: 6 nodes, 7 handles
// and previews, 8 a dragged copy (the XOR form of gf_GetColor of the index).

#include <QRgb>

QRgb gf_GetColor(int index);
QRgb gf_GetXORColor(int index);
QRgb gf_GetXORColor(QRgb colour);
