#include "core/SizingControlBarG.h"

CSizingControlBarG::CSizingControlBarG() = default;

bool CSizingControlBarG::ShowsCaption() const
{
    return !isFloating();
}
