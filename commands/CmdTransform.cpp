#include "commands/CmdTransform.h"

#include "commands/DlgTransform.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/model/EntityWndList.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"

#include <QWidget>

#include <memory>

REGISTER_TOLVEX_COMMAND("TRANSFORM", CCmdTransform)

CCmdTransform::CCmdTransform() : CCommand(QStringLiteral("TRANSFORM"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdTransform::~CCmdTransform()
{
    if (CDlgTransform* panel = m_pPanel) {
        gf_RemoveEntityWnd(panel);
        panel->DestroyWindow();
        delete panel;
    }
}

bool CCmdTransform::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable();
}

void CCmdTransform::Run(int nSubCmd, quintptr dwValue)
{
    CCommand::Run(nSubCmd, dwValue);
    if (!m_pPanel) {
        auto panel = std::make_unique<CDlgTransform>();
        QWidget* owner = gf_GetActiveWnd();
        if (panel->Create(owner, false)) {
            panel->setWindowFlag(Qt::Tool, true);
            m_pPanel = panel.release();
            if (CCmdMgr* mgr = GetCmdMgr())
                mgr->AddEntityWnd(m_pPanel);
        }
    }
    if (CDlgTransform* panel = m_pPanel) {
        if (QWidget* owner = panel->parentWidget()) {
            const QRect area = owner->window()->frameGeometry();
            panel->move(area.center() - panel->rect().center());
        }
        panel->ShowWindow(SW_SHOW);
        panel->raise();
    }
    StopBySelf();
}
