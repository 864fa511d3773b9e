#pragma once

class CDrawDC;

// Draws a guide line across the view's window in XOR onto the shown picture and shows it; a
// second call at the same place erases it. Nothing happens without a window.
void gf_XorGuideLine(CDrawDC* dc, bool horizontal, double coor);
