#include "core/ShellLink.h"

namespace {
CShellLink* s_link = nullptr;
}

void gf_SetShellLink(CShellLink* link)
{
    s_link = link;
}

CShellLink* gf_GetShellLink()
{
    return s_link;
}

void gf_PostCommand(int id)
{
    if (s_link)
        s_link->PostCommand(id);
}

void gf_SetDocumentModified()
{
    if (s_link)
        s_link->SetDocumentModified();
}
