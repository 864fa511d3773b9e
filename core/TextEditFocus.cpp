#include "core/TextEditFocus.h"

namespace {

std::function<void()>& Focus()
{
    static std::function<void()> focus;
    return focus;
}

} // namespace

void gf_SetTextEditFocus(std::function<void()> focus)
{
    Focus() = std::move(focus);
}

void gf_FocusTextEdit()
{
    if (Focus())
        Focus()();
}
