#pragma once

// Position files (".pos"): the lower-left corner and the size of the pick box, as an INI file
// with [POS] X, Y and [SIZE] X, Y in document units. The view's two position commands use this
// helper; it shows no window, so a caller reports what it returns.

#include "platform/gometa/Box2d.h"
#include "platform/gometa/Matrix2d.h"

#include <QString>

class CPosFile
{
public:
    struct Values
    {
        double x = 0.0;   // left edge
        double y = 0.0;   // bottom edge
        double w = 0.0;   // width
        double h = 0.0;   // height
    };

    // How the pick goes onto the file's box: a move (mode 1), or a move and then a scale about the
    // new lower-left corner (mode 255). A flat direction of the box keeps factor 1.
    struct Placement
    {
        CMatrix2d m;
        int mode = 1;
    };

    // Writes a new file holding only the four values; false when it cannot be written.
    static bool Write(const QString& path, const Box2d& box);
    // Reads the four values for a pick of that box. False, with a reason in *error, when the file
    // cannot be read, a key is missing or not a finite number, a size would collapse the pick
    // (not above 0 where the box has an extent, below 0 where it is flat), or the pick would go
    // beyond the range the entities take.
    static bool Read(const QString& path, const Box2d& box, Values* out, QString* error);
    // The message for a file whose place the entities refused.
    static QString PlaceRefused(const QString& path);
    static Placement Place(const Box2d& box, const Values& v);

    // The chosen path up to its last '/', empty when it has none.
    static QString Folder(const QString& path);
    // [PARAM] strLastPosFolder of "NJparam.ini", empty when none.
    static QString LastFolder();
    // Stores the folder and the path in "NJparam.ini", keeping its other keys; false on failure.
    static bool Remember(const QString& path);
};
