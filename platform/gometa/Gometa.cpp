#include "platform/gometa/Gometa.h"

void gf_InitMemPool()
{
}

void gf_ExitMemPool()
{
}
