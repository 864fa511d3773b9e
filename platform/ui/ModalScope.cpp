#include "platform/ui/ModalScope.h"

namespace {

int s_nDepth = 0;

} // namespace

CModalScope::CModalScope()
{
    ++s_nDepth;
}

CModalScope::~CModalScope()
{
    --s_nDepth;
}

int CModalScope::Depth()
{
    return s_nDepth;
}
