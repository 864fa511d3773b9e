#pragma once

#include <QImage>
#include <QString>

#include <vector>

// The buttons of the frame's five toolbars and their built-in pictures. A toolbar resource lists
// its command ids left to right, 0 for a separator; its strip holds one 24 x 24 picture per
// button (separators have none) on white, which the toolbar shows as transparent. The build
// writes the strips as the work folder's "res/<name>.bmp" and "res/<name>_dis.bmp"; the
// program draws the same pictures when those files are missing.
class CToolBarImages
{
public:
    static constexpr int IMAGE_SIZE = 24;

    struct Resource
    {
        int id;                   // the toolbar resource: 128, 133, 175, 408, 410
        const char* name;         // file name without ".bmp": "sysbar", "drawbar" ...
        std::vector<int> buttons; // command ids left to right, 0 a separator
    };

    static const std::vector<Resource>& Resources();
    // Null when the id is not a toolbar resource.
    static const Resource* Find(int resourceId);
    // The strip of a resource: normal, or greyed for the disabled state. Null for an unknown id.
    static QImage DrawStrip(int resourceId, bool disabled);
    // One button's picture on white; a blank square for an id without one.
    static QImage DrawButton(int commandId);

    // The strips as the program's bitmap resources: a toolbar resource's id names its normal
    // strip, that id + DISABLED_BITMAP its disabled one. Null for any other id.
    static constexpr int DISABLED_BITMAP = 10000;
    static QImage LoadBitmap(int bitmapId);
};
