#pragma once

// The watchdog and the time budget of the fuzz smoke runs.
//
// An input that runs longer than its time is written to "<name>_hang.bin" in the working directory
// and the program fails. Its time is processor time: a busy machine or a slow disk (the settles
// sync their files) stretches the wall clock, not the work an input does. An input that waits
// without working (an open that blocks) is caught by a wall-clock bound several times longer. The run as a whole keeps to its own time budget: once it is spent the
// remaining inputs are skipped and counted, so a slow or busy machine (the sanitizer build on two
// cores) ends the run early, well inside the test's timeout, instead of being stopped by it.

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace smoke {

using Clock = std::chrono::steady_clock;

// A quarter of CTest's timeout of a test.
constexpr int kBudgetSeconds = 150;

inline const QByteArray* g_current = nullptr;
inline char g_message[128] = {};
inline char g_hangFile[64] = {};
inline Clock::time_point g_runEnd = Clock::time_point::max();
inline Clock::time_point g_phaseEnd = Clock::time_point::max();
inline long g_skipped = 0;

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

// Processor time of seconds, and wall-clock time of kWaitFactor times as much; 0 stops both.
constexpr unsigned kWaitFactor = 6;
inline void SetTimers(unsigned seconds)
{
    itimerval cpu = {};
    cpu.it_value.tv_sec = time_t(seconds);
    setitimer(ITIMER_PROF, &cpu, nullptr);
    alarm(seconds * kWaitFactor);
}

// Arms the watchdog for the run called name (for instance "tlx_fuzz") and starts its budget.
inline void Arm(const char* name)
{
    std::snprintf(g_hangFile, sizeof g_hangFile, "%s_hang.bin", name);
    std::snprintf(g_message, sizeof g_message, "%s_smoke: an input hangs; written to %s\n", name, g_hangFile);
    std::signal(SIGALRM, OnHang);
    std::signal(SIGPROF, OnHang);
    g_runEnd = g_phaseEnd = Clock::now() + std::chrono::seconds(kBudgetSeconds);
    g_skipped = 0;
}

// Starts the next of phasesLeft phases (kinds of input): it may spend an even share of what is
// left of the budget, so that a run cut short still tries every kind.
inline void BeginPhase(int phasesLeft)
{
    const Clock::time_point now = Clock::now();
    g_phaseEnd = now >= g_runEnd || phasesLeft <= 1 ? g_runEnd : now + (g_runEnd - now) / phasesLeft;
}

// Runs one input under the watchdog and counts it; once the phase's share of the budget is
// spent, counts it as skipped instead.
inline void Run(const QByteArray& b, long& count, unsigned seconds)
{
    if (Clock::now() >= g_phaseEnd) {
        ++g_skipped;
        return;
    }
    g_current = &b;
    SetTimers(seconds);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
    SetTimers(0);
    g_current = nullptr;
    ++count;
}

// Writes seeds as "seed0", "seed1", ... into dir (made when missing), the start corpus of a
// libFuzzer target. False when one cannot be written or is empty.
inline bool WriteSeeds(const QString& dir, const std::vector<QByteArray>& seeds)
{
    QDir().mkpath(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        QFile f(QDir(dir).filePath(QStringLiteral("seed%1").arg(i)));
        if (seeds[i].isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(seeds[i]) != seeds[i].size())
            return false;
    }
    return true;
}

// The closing line: how many inputs ran, and how many the budget left out.
inline int Finish(const char* name, long count)
{
    if (g_skipped)
        std::printf("%s_smoke: %ld inputs, no crash; %ld more skipped, the time budget being spent\n",
                    name, count, g_skipped);
    else
        std::printf("%s_smoke: %ld inputs, no crash\n", name, count);
    return 0;
}

} // namespace smoke
