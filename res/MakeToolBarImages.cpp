// Writes the toolbar strips into the folder given: "<name>.bmp" and "<name>_dis.bmp" for each of
// the frame's toolbars, the same pictures the program draws when the files are missing.
#include "core/ToolBarImages.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: MakeToolBarImages <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path()))
        return 1;
    for (const CToolBarImages::Resource& r : CToolBarImages::Resources()) {
        const QString name = QString::fromLatin1(r.name);
        if (!CToolBarImages::DrawStrip(r.id, false).save(dir.filePath(name + ".bmp"), "BMP")
            || !CToolBarImages::DrawStrip(r.id, true).save(dir.filePath(name + "_dis.bmp"), "BMP"))
            return 1;
    }
    return 0;
}
