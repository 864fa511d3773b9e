#include "tools/NavIconStrip.h"

#include "core/CmdPrompts.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/command/CmdUI.h"
#include "platform/fennix/config/Registry.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

namespace {

// Pixels for the template's gaps between button groups.
constexpr int GROUP_GAP = 4;

} // namespace

CNavIconStrip::CNavIconStrip(int idd, QWidget* parent) : CNavCmdDlg(idd, parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 1, 2, 1);
    m_layout->setSpacing(0);
}

CNavIconStrip::~CNavIconStrip() = default;

void CNavIconStrip::AddStripButton(int id, int ctrlCode, bool startsGroup)
{
    if (startsGroup)
        m_layout->addSpacing(GROUP_GAP);
    QPushButton* button = AddButton(id, QString());
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    m_layout->addWidget(button);
    HandleClick(id, [this, ctrlCode] { OnButton(ctrlCode); });
    m_ids.push_back(id);
}

void CNavIconStrip::EndStrip()
{
    m_layout->addStretch(1);
}

void CNavIconStrip::InitStripButton(int id, const QIcon& icon)
{
    if (QPushButton* button = GetDlgItem<QPushButton>(id)) {
        button->setIcon(icon);
        QString prompt;
        CCmdPrompts::GetPanelPrompt(unsigned(id), prompt);
        button->setToolTip(CCmdPrompts::GetToolTipPart(prompt));
        button->setStatusTip(CCmdPrompts::GetPromptPart(prompt));
    }
}

QIcon CNavIconStrip::LoadIcon(std::span<const IconRes> icons, int id)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    for (const IconRes& r : icons)
        if (r.id == id)
            return QIcon(QPixmap(r.xpm));
    return QIcon();
}

void CNavIconStrip::OnButton(int ctrlCode)
{
    if (CCmdMgr* mgr = gf_GetCmdMgr())
        mgr->OnCtrlMessage(quint16(ctrlCode), nullptr);
    // Keys go back to the drawing view, so the tool's keys reach it at once.
    if (QWidget* active = gf_GetActiveWnd())
        active->setFocus();
}

void CNavIconStrip::UpdateDialogControls()
{
    for (int id : m_ids) {
        CCmdUI ui(id);
        if (UpdateButton(&ui) && ui.IsEnableSet())
            EnableDlgItem(id, ui.IsEnabled());
    }
}
