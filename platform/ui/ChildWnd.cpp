#include "platform/ui/ChildWnd.h"

#include <QWidget>

void gf_EnableAllChildWnd(QWidget* wnd, bool enable)
{
    if (!wnd)
        return;
    const auto children = wnd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        child->setEnabled(enable);
    }
}
