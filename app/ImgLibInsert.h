#pragma once

// Turns the records of a library image back into entities of the drawing: one combine whose
// children are a point or a curve per record, with curve pieces whose ends meet joined again,
// scaled to the export options and placed with its box centre on the drop point.
//
// The joining operations work on the children of one parent. Only curves (ENT_CURVE) take part;
// points are never joined.

#include "app/ImgLibFile.h"

#include <QString>

#include <memory>
#include <vector>

class CEntCombine;
class CEntity;
class CFennix;

// The export options of the image-library dialog.
struct ImgExportOptions
{
    int bOriginalSize = 1;
    int bLockScale = 1;
    float fWidth = 60.0f;
    float fHeight = 60.0f;
};

// GetEndsJoin's answers: which ends meet.
enum EndsJoin {
    JOIN_START_END = 1,      // a's start meets b's end
    JOIN_STARTS = 16,        // the starts meet
    JOIN_END_START = 256,    // a's end meets b's start
    JOIN_ENDS = 4096,        // the ends meet
};

// Results of InsertImage.
enum InsertResult {
    INSERT_OK = 1,
    INSERT_NONE = 0,       // no such image or the library cannot be opened: nothing changes
    INSERT_DAMAGED = -1,   // the image's data cannot be read: nothing changes
};

class CImgLibInsert
{
public:
    static constexpr float JOIN_TOL = 0.001f;
    static constexpr float MERGE_TOL = 0.005f;

    // A combine built from decoded records, in record order (nothing joined yet).
    static std::unique_ptr<CEntCombine> BuildCombine(const std::vector<ImgLibShape>& shapes);
    // Reads image k of a library and builds its combine; INSERT_NONE or INSERT_DAMAGED with a
    // null result when that fails.
    static int ReadImage(const QString& path, int k, std::unique_ptr<CEntCombine>& out);

    // Inserts image k of the library into the document of dm, its box centre at drop, as one
    // undo step, and picks it.
    static int InsertImage(CFennix* dm, const QString& path, int k, const Pt2d& drop,
                           const ImgExportOptions& opt, int pen);

    // Scales to the export options about the box centre; a zero width or height keeps that
    // direction's size. Returns 1.
    static int ApplyExportSize(CEntity* ent, const ImgExportOptions& opt);

    // The later sibling curve with cur's pen whose nearest end is nearest to an end of cur.
    static CEntity* FindNearestCurve(CEntity* cur);
    // Grows each child curve by the nearest sibling curves whose ends lie within tol.
    static void JoinCurves(CEntity* parent, double tol);
    static int GetEndsJoin(CEntity* a, CEntity* b, int& join, double tol);
    // Joins neighbouring child curves that touch, merges each curve's sections and closes the
    // curves that can be closed (the last child too). 0 for a null parent.
    static int MergeTouchingCurves(CEntity* parent, double tol);
};
