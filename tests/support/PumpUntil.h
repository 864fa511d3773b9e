#pragma once

// A test waits for what it needs, a state reached, never for a span of the wall clock: the
// events are pumped until the state holds. The bound only stops a hang; it is no measure of how
// long the work may take, so a loaded machine makes a test slower, never failed.

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

constexpr int HANG_MS = 5 * 60 * 1000;

// Pumps the events (posted ones, timers, sockets) until done() holds; a failure naming what was
// awaited once HANG_MS have passed without it.
inline ::testing::AssertionResult PumpUntil(const std::function<bool()>& done, const char* what)
{
    if (QTest::qWaitFor(done, HANG_MS))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "still waiting after " << HANG_MS / 1000 << " s for " << what;
}
