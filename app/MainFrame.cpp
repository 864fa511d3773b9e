#include "app/MainFrame.h"

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tolvex2"));
    resize(1024, 768);
}
