#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/OrderedPipeline.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/WriteBehind.h"
#include "support/ChildProcess.h"
#include "support/DispatchTest.h"

namespace {

using namespace platform::dispatch;

class ForkTest : public DispatchTest {};

// Every way into the pool at once: queued work on a global and a serial queue, iterations side
// by side, and a stream written behind.
std::string useEveryWayIntoThePool() {
    TestLatch queued(2);
    globalQueue(QoS::utility)->async([&queued] { queued.countDown(); });
    SerialQueue::create("fork.serial")->async([&queued] { queued.countDown(); });
    if (!queued.wait()) {
        return "queued work never ran";
    }
    std::atomic<std::size_t> iterations = 0;
    concurrentPerform(8, [&iterations](std::size_t) { ++iterations; });
    std::size_t written = 0;
    platform::WriteBehind behind([&written](std::string_view piece) { written += piece.size(); });
    for (int piece = 0; piece < 16; ++piece) {
        behind.add("piece");
    }
    behind.finish();
    return iterations == 8 && written == 80 ? "" : "some work did not run";
}

// A child forked while other threads are inside the runtime, holding whichever of its locks at
// that moment, finds every lock free: each child uses the pool and ends within the bound.
TEST_F(ForkTest, AChildForkedWhileThreadsUseThePoolFinishes) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after a threaded fork";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator does not hold its own locks across a fork: "
                    "the child's threads wait for ever on one a parent thread held";
#endif
    constexpr int kChildren = 40;
    constexpr unsigned kBoundSeconds = 20;
    std::atomic<bool> stop = false;
    std::vector<std::thread> busy;
    for (int thread = 0; thread < 2; ++thread) {
        busy.emplace_back([&stop] {
            while (!stop) {
                useEveryWayIntoThePool();
                OrderedPipeline<int> pipeline(2, 4);
                for (int piece = 0; piece < 32; ++piece) {
                    if (pipeline.full()) {
                        pipeline.next();
                    }
                    pipeline.submit([piece] { return piece; });
                }
            }
        });
        // Queued work in bursts: the queue's lock is held while the work goes to the pool.
        busy.emplace_back([&stop] {
            while (!stop) {
                constexpr int kBurst = 64;
                TestLatch ran(kBurst);
                for (int work = 0; work < kBurst; ++work) {
                    globalQueue(QoS::default_)->async([&ran] { ran.countDown(); });
                }
                ran.wait();
            }
        });
    }
    for (int child = 0; child < kChildren; ++child) {
        EXPECT_EQ(child_process::run({},
                                     [] {
                                         ::alarm(kBoundSeconds);
                                         return useEveryWayIntoThePool();
                                     }),
                  "")
            << "child " << child;
    }
    stop = true;
    for (std::thread& thread : busy) {
        thread.join();
    }
}

}  // namespace
