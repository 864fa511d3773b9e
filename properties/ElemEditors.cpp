#include "properties/ElemEditor.h"

std::unique_ptr<CElemEditor> gf_CreateElemEditor(int kind)
{
    switch (kind) {
    default: return nullptr;
    }
}
