#pragma once

// A plain text (ENT_TEXT), a text round a circle (ENT_CIRCLETEXT) or along a path
// (ENT_PATHTEXT): the layout, fields and children of a text with elements (EntSuperText.h),
// kept under its own type code. No command makes one; documents and the text page do.
//
// Circle text: the characters' baselines follow a circle of m_dCircleDiameter about m_ptPos,
// clockwise, so the text reads from left to right over the top; the string's middle (alignment
// 1), start (0) or end (2) sits at m_dBaseAngle (radians, counter-clockwise from +X).

#include "platform/fennix/EntSuperText.h"

class CEntText : public CEntSuperText
{
public:
    explicit CEntText(int type = ENT_TEXT);
    CEntText(const CEntText& other) = default;
    CEntText& operator=(const CEntText& other) = default;

    int GetType() const override { return m_nTextType; }
    ENTITY_COPY_IMPL(CEntText)

    int RebuildAllStrCurve(int flags = 0, int reserved = 0) override;
    int WriteOwn(CRecordWriter& w) const override;
    int ReadOwn(CRecordReader& r) override;

    double m_dCircleDiameter = 10.0;
    double m_dBaseAngle = 1.5707963267948966;   // the top of the circle

private:
    int m_nTextType = ENT_TEXT;
};
