#pragma once

// The watchdog of the fuzz smoke runs: an input that runs longer than its time is written to
// "<name>_hang.bin" in the working directory and the program fails.

#include <QByteArray>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace smoke {

inline const QByteArray* g_current = nullptr;
inline char g_message[128] = {};
inline char g_hangFile[64] = {};

inline void OnHang(int)
{
    (void)!write(2, g_message, std::strlen(g_message));
    if (g_current) {
        const int fd = open(g_hangFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!write(fd, g_current->constData(), size_t(g_current->size()));
            close(fd);
        }
    }
    _exit(2);
}

// Arms the watchdog for the run called name (for instance "tlx_fuzz").
inline void Arm(const char* name)
{
    std::snprintf(g_hangFile, sizeof g_hangFile, "%s_hang.bin", name);
    std::snprintf(g_message, sizeof g_message, "%s_smoke: an input hangs; written to %s\n", name, g_hangFile);
    std::signal(SIGALRM, OnHang);
}

// Runs one input under the watchdog and counts it.
inline void Run(const QByteArray& b, long& count, unsigned seconds)
{
    g_current = &b;
    alarm(seconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
    alarm(0);
    g_current = nullptr;
    ++count;
}

} // namespace smoke
