#include "app/ImageToolBar.h"

#include "app/MenuRouter.h"
#include "core/ToolBarImages.h"

#include <QAction>
#include <QImageReader>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <utility>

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

bool CImageToolBar::LoadImagesFromResource(int imageWidth, int normalId, int hotId, int disabledId)
{
    if (!SetImageListFromResource(TB_SETIMAGELIST, normalId, imageWidth))
        return false;
    if (hotId != 0 && !SetImageListFromResource(TB_SETHOTIMAGELIST, hotId, imageWidth))
        return false;
    if (disabledId != 0 && !SetImageListFromResource(TB_SETDISABLEDIMAGELIST, disabledId, imageWidth))
        return false;
    return true;
}

bool CImageToolBar::SetImageListFromResource(unsigned message, int bitmapId, int imageWidth)
{
    const QImage image = CToolBarImages::LoadBitmap(bitmapId);
    if (image.isNull())
        return false;
    return SetImageList(message, image, imageWidth, image.pixel(0, image.height() - 1));
}

bool CImageToolBar::SetImageList(unsigned message, const QImage& strip, int imageWidth, QRgb transparent)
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
            if ((line[x] & 0xFFFFFFu) == (transparent & 0xFFFFFFu))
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

QAction* CImageToolBar::ActionOf(int commandId) const
{
    for (QAction* action : m_actions)
        if (CMenuRouter::GetActionId(action) == commandId)
            return action;
    return nullptr;
}

QToolButton* CImageToolBar::ButtonOf(int commandId) const
{
    QAction* action = ActionOf(commandId);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

bool CImageToolBar::FillDropMenu(QMenu* menu, int commandId)
{
    menu->clear();
    const auto r = std::find_if(m_arrDropDown.begin(), m_arrDropDown.end(),
                                [commandId](const DropDownButton& d) { return d.idButton == commandId; });
    if (r == m_arrDropDown.end() || !m_menuLoader)
        return false;
    const std::unique_ptr<QMenu> loaded = m_menuLoader(r->idMenu);
    const QList<QAction*> top = loaded ? loaded->actions() : QList<QAction*>();
    const QMenu* popup = top.isEmpty() ? nullptr : top.first()->menu();
    if (!popup)
        return false;
    const std::function<void(int)> owner = r->owner;
    for (const QAction* item : popup->actions()) {
        if (item->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        const int id = item->data().toInt();
        QAction* copy = menu->addAction(item->text());
        copy->setEnabled(item->isEnabled());
        connect(copy, &QAction::triggered, this, [owner, id] {
            if (owner)
                owner(id);
        });
    }
    return !menu->isEmpty();
}

int CImageToolBar::AddDropDownButton(std::function<void(int)> owner, int commandId, int menuId)
{
    m_bDropArrows = true;
    if (QToolButton* button = ButtonOf(commandId); button && !button->menu()) {
        // The arrow opens the button's own menu, filled from the menu resource as it opens.
        auto* menu = new QMenu(button);
        connect(menu, &QMenu::aboutToShow, this, [this, menu, commandId] {
            // OnDropDown has loaded it already.
            if (!std::exchange(m_bMenuFilled, false))
                FillDropMenu(menu, commandId);
        });
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    m_arrDropDown.push_back({commandId, menuId, std::move(owner)});
    return int(m_arrDropDown.size()) - 1;
}

void CImageToolBar::OnDropDown(int commandId)
{
    QToolButton* button = ButtonOf(commandId);
    if (!button || !button->menu() || !FillDropMenu(button->menu(), commandId))
        return;
    m_bMenuFilled = true;
    button->showMenu();
    m_bMenuFilled = false;
}
