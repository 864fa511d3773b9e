#include "platform/fennix/model/EntityWndList.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CEntityWnd*>& Wnds()
{
    static std::vector<CEntityWnd*> wnds;
    return wnds;
}
}

int gf_AddEntityWnd(CEntityWnd* wnd)
{
    auto& v = Wnds();
    if (!wnd || std::find(v.begin(), v.end(), wnd) != v.end())
        return 0;
    v.push_back(wnd);
    return 1;
}

int gf_RemoveEntityWnd(CEntityWnd* wnd)
{
    auto& v = Wnds();
    auto it = std::find(v.begin(), v.end(), wnd);
    if (it == v.end())
        return 0;
    v.erase(it);
    return 1;
}

void gf_SendEntityMessage(int msg, quintptr wParam, quintptr lParam)
{
    // A copy, so handlers may change the list; skip windows removed meanwhile.
    const std::vector<CEntityWnd*> snapshot = Wnds();
    for (CEntityWnd* w : snapshot) {
        auto& v = Wnds();
        if (std::find(v.begin(), v.end(), w) == v.end())
            continue;
        w->OnEntityMessage(msg, wParam, lParam);
    }
}

int gf_GetEntityWndCount()
{
    return int(Wnds().size());
}

CEntityWnd* gf_GetEntityWnd(int i)
{
    const auto& v = Wnds();
    return i >= 0 && i < int(v.size()) ? v[size_t(i)] : nullptr;
}

void gf_RemoveAllEntityWnd()
{
    Wnds().clear();
}
