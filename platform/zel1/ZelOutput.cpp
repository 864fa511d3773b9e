#include "platform/zel1/ZelOutput.h"

#include "platform/zel1/ZelDev.h"

void SetZelOutputBit(CZelDev* dev, int bit, int low, bool active)
{
    if (!dev || !ZelBitUsable(bit))
        return;
    const unsigned short mask = static_cast<unsigned short>(1u << bit);
    unsigned short word = dev->GetCurOutPortData();
    if (active != (low != 0))
        word |= mask;
    else
        word &= static_cast<unsigned short>(~mask);
    dev->WritePort(word);
}
