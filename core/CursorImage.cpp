#include "core/CursorImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPixmap>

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
