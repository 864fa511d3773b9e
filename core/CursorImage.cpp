#include "core/CursorImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>

#include "res/DrawBarCodeCursor.xpm"
#include "res/DrawTextCursor.xpm"
#include "res/PickCursor142.xpm"
#include "res/TrimCutCursor.xpm"
#include "res/TrimPieceCursor.xpm"

QCursor gf_MakeCursor(const char* const* xpm, int hotX, int hotY, Qt::CursorShape fallback)
{
    // Pixmaps need the GUI application.
    if (!xpm || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QCursor(fallback);
    static QHash<const void*, QPixmap> cache;
    auto it = cache.find(xpm);
    if (it == cache.end())
        it = cache.insert(xpm, QPixmap(xpm));
    if (it->isNull())
        return QCursor(fallback);
    return QCursor(*it, hotX, hotY);
}

QCursor gf_LoadAppCursor(int id)
{
    static const struct
    {
        int id;
        const char* const* xpm;
        int hotX, hotY;
        Qt::CursorShape fallback;
    } CURSORS[] = {
        {142, pick_cursor_142_xpm, 15, 15, Qt::SizeAllCursor},
        {194, draw_text_cursor_xpm, 8, 8, Qt::CrossCursor},
        {327, draw_barcode_cursor_xpm, 8, 8, Qt::CrossCursor},
        {341, trim_cut_cursor_xpm, 8, 8, Qt::CrossCursor},
        {342, trim_piece_cursor_xpm, 8, 8, Qt::CrossCursor},
    };
    for (const auto& c : CURSORS)
        if (c.id == id)
            return gf_MakeCursor(c.xpm, c.hotX, c.hotY, c.fallback);
    return QCursor(Qt::ArrowCursor);
}
