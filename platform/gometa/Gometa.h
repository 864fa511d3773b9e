#pragma once

// Everything the geometry library offers, in one include.
#include "platform/gometa/Box2d.h"
#include "platform/gometa/Bezier.h"
#include "platform/gometa/Intersect.h"
#include "platform/gometa/Matrix2d.h"
#include "platform/gometa/Pt2d.h"
#include "platform/gometa/SectArc2d.h"
#include "platform/gometa/SectBezier2d.h"
#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectCircle2d.h"
#include "platform/gometa/SectEllipse2d.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/gometa/SectObject.h"
#include "platform/gometa/SectPoint2d.h"
#include "platform/gometa/TagPoint.h"
#include "platform/gometa/TagPtList.h"

// The library's memory pool: sections use the ordinary heap here, so these do nothing.
void gf_InitMemPool();
void gf_ExitMemPool();
