#pragma once

#include "platform/gometa/SectLine2d.h"

using nc_Point2d = Pt2d;

// A straight section from one point to another, added to a curve with nc_Curve::AddSect.
class nc_Line : public CSectLine2d
{
public:
    nc_Line(const nc_Point2d& from, const nc_Point2d& to) : CSectLine2d(from, to) {}
};
