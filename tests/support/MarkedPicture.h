#pragma once

// What a board marked, as a scanner sees it: the laser-on moves of a simulated board's trace
// drawn black on white with a round spot, and read back with zxing-cpp.
//
// Pictures cover a window given in field units (the board's coordinates, Y up) at a chosen
// number of pixels a unit; row 0 of the picture is the window's top. Choose the resolution so
// that the spot spans several pixels (a 0.05 spot at 100 pixels a unit is five across).

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Pt2d.h"
#include "platform/zel1/SimTrace.h"

#include <QImage>
#include <ZXing/BarcodeFormat.h>

#include <string>
#include <vector>

class CEntity;
class CZelDev;

struct PictureFrame
{
    Box2d window;            // field units
    double pxPerUnit = 100.0;
};

// Every mark of the trace as a stroke of the spot's diameter with round ends and joins, every
// dot fired in place as a disc; jumps leave nothing.
QImage DrawTrace(const std::vector<SimTraceRec>& trace, const PictureFrame& frame, double spot);
// The closed outlines filled black (non-zero winding): the picture the marks ought to make.
QImage DrawFilled(const std::vector<std::vector<Pt2d>>& outlines, const PictureFrame& frame);
// Marks the entity alone on the board (a new list, marked to its end) and draws what the trace
// holds then; a null picture when the board refuses it.
QImage MarkAndDraw(CZelDev& dev, const CEntity& ent, const PictureFrame& frame, double spot);

// The text zxing-cpp reads in the picture as a scanner sees it: at 1/reduce of the drawing's
// resolution (25 pixels a unit for a drawing at 100), each pixel the mean of those it covers.
// It tries hard and reads add-ons; "<none>" when it finds no symbol of the format.
std::string DecodePicture(const QImage& img, ZXing::BarcodeFormat fmt, int reduce = 4);
// Pixels dark in one picture and light in the other (either way), as a share of the dark
// pixels of the reference; both pictures of one size. 1 when the reference has no dark pixel.
double DarkMismatch(const QImage& img, const QImage& reference);
