/*
 * Implements the queue-test fixture's waits and a bounded latch. Tear-down and the destructor each
 * wait up to five seconds for dispatch work to settle. Tear-down then drops delayed work and
 * removes the manual clock. TestLatch guards its count with a mutex and wakes its waiters when the
 * count reaches zero.
 */
#include "support/DispatchTest.h"

#include <cstdio>
#include <string_view>

#include "LxLog/Log.h"
#include "platform/dispatch/Quiescence.h"

DispatchTest::~DispatchTest() {
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)))
        << "work the test's members left behind was still queued or running after them";
}

void DispatchTest::SetUp() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

void DispatchTest::TearDown() {
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)))
        << "work of this test was still queued or running at its end";
    platform::dispatch::discardDelayedWork();
    clock_.reset();
}

platform::dispatch::ManualClock& DispatchTest::manualClock() {
    if (!clock_) {
        clock_.emplace();
    }
    return *clock_;
}

void DispatchTest::logToStandardError() {
    Log::setSinkForTesting(
        [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); });
}

void TestLatch::countDown() {
    std::lock_guard lock(mutex_);
    // The count stops at zero, so extra countDown calls do nothing and waiters are notified only
    // once.
    if (count_ > 0 && --count_ == 0) {
        reachedZero_.notify_all();
    }
}

bool TestLatch::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate form survives spurious wakeups, and its result is returned at the timeout, so
    // reaching zero just at the deadline still gives true.
    return reachedZero_.wait_for(lock, timeout, [this] { return count_ == 0; });
}

bool TestLatch::arriveAndWait(std::chrono::milliseconds timeout) {
    countDown();
    return wait(timeout);
}
