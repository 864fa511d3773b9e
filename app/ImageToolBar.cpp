#include "app/ImageToolBar.h"

#include "app/MenuRouter.h"
#include "core/ToolBarImages.h"

#include <QAction>
#include <QImageReader>

CImageToolBar::CImageToolBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(CToolBarImages::IMAGE_SIZE, CToolBarImages::IMAGE_SIZE));
}

bool CImageToolBar::LoadToolBar(int resourceId, CMenuRouter* router)
{
    const CToolBarImages::Resource* res = CToolBarImages::Find(resourceId);
    if (!res || !router)
        return false;
    for (int id : res->buttons) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        QAction* action = router->GetAction(id);
        if (!action)
            return false;
        // The picture belongs to the bar; the menus stay as they are.
        action->setIconVisibleInMenu(false);
        addAction(action);
        m_actions.push_back(action);
    }
    m_buttons = res->buttons;
    const int size = CToolBarImages::IMAGE_SIZE;
    SetImageList(TB_SETIMAGELIST, CToolBarImages::DrawStrip(resourceId, false), size);
    SetImageList(TB_SETDISABLEDIMAGELIST, CToolBarImages::DrawStrip(resourceId, true), size);
    return true;
}

bool CImageToolBar::LoadImagesFromFile(int imageWidth, const QString& normal, const QString& hot,
                                       const QString& disabled)
{
    if (!SetImageListFromFile(TB_SETIMAGELIST, normal, imageWidth))
        return false;
    if (!hot.isNull() && !SetImageListFromFile(TB_SETHOTIMAGELIST, hot, imageWidth))
        return false;
    if (!disabled.isNull() && !SetImageListFromFile(TB_SETDISABLEDIMAGELIST, disabled, imageWidth))
        return false;
    return true;
}

bool CImageToolBar::SetImageListFromFile(unsigned message, const QString& file, int imageWidth)
{
    QImageReader reader(file);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    return SetImageList(message, image, imageWidth);
}

bool CImageToolBar::SetImageList(unsigned message, const QImage& strip, int imageWidth)
{
    std::vector<QPixmap>* list = List(message);
    if (!list || imageWidth <= 0 || strip.isNull())
        return false;
    const int count = strip.width() / imageWidth;
    if (count == 0)
        return false;
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu)
                line[x] = 0;
    }
    list->clear();
    for (int i = 0; i < count; ++i)
        list->push_back(QPixmap::fromImage(argb.copy(i * imageWidth, 0, imageWidth, argb.height())));
    ApplyIcons();
    return true;
}

int CImageToolBar::GetImageCount(unsigned message) const
{
    const std::vector<QPixmap>* list = List(message);
    return list ? int(list->size()) : 0;
}

std::vector<QPixmap>* CImageToolBar::List(unsigned message)
{
    return const_cast<std::vector<QPixmap>*>(std::as_const(*this).List(message));
}

const std::vector<QPixmap>* CImageToolBar::List(unsigned message) const
{
    switch (message) {
    case TB_SETIMAGELIST: return &m_normal;
    case TB_SETHOTIMAGELIST: return &m_hot;
    case TB_SETDISABLEDIMAGELIST: return &m_disabled;
    default: return nullptr;
    }
}

void CImageToolBar::ApplyIcons()
{
    for (size_t i = 0; i < m_actions.size(); ++i) {
        QIcon icon;
        if (i < m_normal.size())
            icon.addPixmap(m_normal[i], QIcon::Normal);
        // Without a hot strip the normal picture serves under the mouse too.
        if (i < m_hot.size())
            icon.addPixmap(m_hot[i], QIcon::Active);
        else if (i < m_normal.size())
            icon.addPixmap(m_normal[i], QIcon::Active);
        if (i < m_disabled.size())
            icon.addPixmap(m_disabled[i], QIcon::Disabled);
        m_actions[i]->setIcon(icon);
    }
}
