#include "core/EntityTypeName.h"

#include "platform/fennix/model/Entity.h"
#include "platform/fennix/config/Language.h"

namespace {

struct TypeName
{
    int nType;
    const char* key;
    const char* english;
};

// The ellipse's key is spelled so in the language files; text and text with elements share one.
constexpr TypeName kNames[] = {
    {ENT_CURVE, "CURVE", "Curve"},
    {ENT_POINT, "POINT", "Point"},
    {ENT_RECT, "RECT", "Rectangle"},
    {ENT_CIRCLE, "CIRCLE", "Circle"},
    {ENT_ELLIPSE, "ELLPISE", "Ellipse"},
    {ENT_POLYGON, "POLYGON", "Polygon"},
    {ENT_CURVE3D, "CURVE3D", "Curve3d"},
    {ENT_GROUP, "GROUP", "Group"},
    {ENT_HATCH, "HATCH", "Hatch"},
    {ENT_COMBINE, "COMBINE", "Combine"},
    {ENT_BITMAP, "BMPFILE", "BitmapFile"},
    {ENT_VECTORFILE, "VECTORFILE", "VectorFile"},
    {ENT_SPIRAL, "SPIRAL", "Spiral"},
    {ENT_TEXT, "TEXT", "Text"},
    {ENT_CIRCLETEXT, "CIRCLETEXT", "CircleText"},
    {ENT_PATHTEXT, "PATHTEXT", "PathText"},
    {ENT_SUPERTEXT, "TEXT", "Text"},
    {ENT_TIMER, "TIMER", "Timer"},
    {ENT_INPUT, "IOINPUT", "IO Input"},
    {ENT_OUTPUT, "IOOUTPUT", "IO Output"},
    {ENT_EXTAXIS, "EXTAXIS", "Extend Axis"},
    {ENT_FLYMOVEDIST, "ENCODERDIST", "Encoder distance"},
};

}  // namespace

QString GetEntityTypeName(const CEntity* pEnt)
{
    const int nType = pEnt->GetType() & 0xFFFF;
    for (const TypeName& t : kNames) {
        if (t.nType == nType)
            return gf_Str(QString::fromLatin1(t.key), QString::fromLatin1(t.english));
    }
    return QString();
}
