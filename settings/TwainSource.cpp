#include "settings/TwainSource.h"

CTwainSource::CTwainSource(QWidget* window)
{
    if (window)
        Open(window);
}

CTwainSource::~CTwainSource() = default;

bool CTwainSource::Open(QWidget* window)
{
    m_pWindow = window;
    return m_bReady;
}

void CTwainSource::Acquire()
{
}

bool CTwainSource::OnMessage(quintptr message)
{
    Q_UNUSED(message);
    return false;
}
