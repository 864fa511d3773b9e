// A frame grabber library for the grabber camera's tests. PC2V_Initial answers the number its
// configuration file holds (0 when it cannot read it); every frame is byte i = i mod 256.
// Built without PC2V_SetMirror (PC2V_NO_MIRROR) it stands for a library that lacks an entry.

#include <cstdio>

extern "C" {

int PC2V_Initial(const char* config)
{
    std::FILE* f = std::fopen(config, "r");
    if (!f)
        return 0;
    int answer = 0;
    if (std::fscanf(f, "%d", &answer) != 1)
        answer = 0;
    std::fclose(f);
    return answer;
}

void PC2V_GetBits(int count, void* bits)
{
    auto* b = static_cast<unsigned char*>(bits);
    for (int i = 0; i < count; ++i)
        b[i] = static_cast<unsigned char>(i & 0xff);
}

#ifndef PC2V_NO_MIRROR
void PC2V_SetMirror(int, int) {}
#endif

void PC2V_Close() {}

}
