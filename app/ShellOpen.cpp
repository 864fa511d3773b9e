#include "app/ShellOpen.h"

#include <QDesktopServices>

namespace {

CShellOpen::Handler& handler()
{
    static CShellOpen::Handler s_handler;
    return s_handler;
}

} // namespace

bool CShellOpen::Open(const QUrl& url)
{
    if (const Handler& h = handler())
        return h(url);
    return QDesktopServices::openUrl(url);
}

void CShellOpen::SetHandler(Handler h)
{
    handler() = std::move(h);
}
