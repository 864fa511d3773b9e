#include <QApplication>

#include "app/TolvexApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    CTolvexApp theApp(args);
    int rc = 0;
    if (theApp.InitInstance())
        rc = app.exec();
    theApp.ExitInstance();
    return rc;
}
