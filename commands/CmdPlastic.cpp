#include "commands/CmdPlastic.h"

#include "commands/DlgPlastic.h"
#include "core/CommandFactory.h"
#include "platform/fennix/command/CmdMgr.h"
#include "platform/fennix/config/QUser.h"
#include "platform/fennix/config/QUserMgr.h"
#include "platform/fennix/config/Registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

REGISTER_TOLVEX_COMMAND("PLASTIC", CCmdPlastic)

namespace {

// Centres the window over its parent's window, or on the screen without one.
void CenterWindow(QWidget* wnd)
{
    wnd->adjustSize();
    QRect area;
    if (QWidget* parent = wnd->parentWidget())
        area = parent->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        wnd->move(area.center() - QPoint(wnd->width() / 2, wnd->height() / 2));
}

} // namespace

CCmdPlastic::CCmdPlastic() : CCommand(QStringLiteral("PLASTIC"), nullptr)
{
    m_nCategory = CMDCAT_CHANGE;
    m_nClassValue = CMDCLASS_REPEAT;
}

CCmdPlastic::~CCmdPlastic()
{
    if (m_pPanel)
        m_pPanel->DestroyWindow();
    // The panel's destructor takes it off the entity windows before it goes.
    m_pPanel.reset();
}

bool CCmdPlastic::IsEnable(int nSubCmd) const
{
    Q_UNUSED(nSubCmd);
    return gf_HasRight(QUser::WORD_EDITENTITY) && IsCmdEnable();
}

void CCmdPlastic::Run(int nSubCmd, quintptr dwValue)
{
    Q_UNUSED(nSubCmd);
    Q_UNUSED(dwValue);
    if (!m_pPanel) {
        m_pPanel = std::make_unique<CDlgPlastic>(this);
        m_pPanel->Create(gf_GetActiveWnd());
        if (GetCmdMgr())
            GetCmdMgr()->AddEntityWnd(m_pPanel.get());
    }
    CenterWindow(m_pPanel.get());
    m_pPanel->ShowWindow(SW_SHOW);
    m_pPanel->update();
    StopBySelf();
}

int CCmdPlastic::OnLButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    return m_pPanel ? m_pPanel->OnTargetClick(point) : 0;
}

int CCmdPlastic::OnMouseMove(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (!m_pPanel || !m_pPanel->IsPicking())
        return 0;
    m_pPanel->ShowModeCursor();
    return 1;
}

int CCmdPlastic::OnRButtonDown(unsigned nFlags, const Pt2d& point)
{
    Q_UNUSED(nFlags);
    Q_UNUSED(point);
    if (!m_pPanel || !m_pPanel->IsPicking())
        return 0;
    m_pPanel->EndPicking();
    return 1;
}

int CCmdPlastic::OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags)
{
    Q_UNUSED(nRepCnt);
    Q_UNUSED(nFlags);
    if (nChar != VK_ESCAPE || !m_pPanel || !m_pPanel->IsPicking())
        return 0;
    m_pPanel->EndPicking();
    return 1;
}
