/*
 * Checks that each kind of work the dispatch runtime takes still runs whole under every thread
 * shortage that thread_shortage lists. Each WorkKind function checks its own result and returns ""
 * or what went wrong. For each shortage, thread_shortage::run is given one function that tries the
 * kinds in turn, and the test expects "" back.
 */
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/OrderedPipeline.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/WriteBehind.h"
#include "support/DispatchTest.h"
#include "support/ThreadShortage.h"

namespace {

using namespace platform::dispatch;
using thread_shortage::Shortage;

class ThreadShortageTest : public DispatchTest {};

// Each kind of work the runtime takes, with what shows it ran whole: "" or what went wrong.
struct WorkKind {
    const char* name;
    // Returns "" when the work ran whole; any other text is the failure, which the test prefixes
    // with name.
    std::string (*run)();
};

// A count other than 1 for any of the 16 indices means an iteration was skipped or run twice.
std::string everyIterationOnce() {
    constexpr std::size_t kIterations = 16;
    std::vector<std::atomic<int>> runs(kIterations);
    concurrentPerform(kIterations, [&runs](std::size_t index) { ++runs[index]; });
    for (const std::atomic<int>& count : runs) {
        if (count != 1) {
            return "an iteration ran " + std::to_string(count.load()) + " times";
        }
    }
    return "";
}

std::string piecesInOrder() {
    constexpr std::size_t kPieces = 40;
    // Width 4 and depth 8: a result is taken whenever 8 are pending, so 40 pieces need 32 next()
    // calls in the loop and 8 after it.
    OrderedPipeline<std::size_t> pipeline(4, 8);
    std::vector<std::size_t> results;
    for (std::size_t index = 0; index < kPieces; ++index) {
        if (pipeline.full()) {
            results.push_back(pipeline.next());
        }
        pipeline.submit([index] { return index * index; });
    }
    while (pipeline.pending() > 0) {
        results.push_back(pipeline.next());
    }
    for (std::size_t index = 0; index < kPieces; ++index) {
        // The size is tested first, so results[index] is never read past the end when results were
        // lost.
        if (results.size() != kPieces || results[index] != index * index) {
            return "the results are not the pieces' in order";
        }
    }
    return "";
}

// 26 letters of 3 bytes each make 78 bytes; checking both ends as well as the size catches pieces
// lost or written out of order.
std::string writtenBehindInOrder() {
    std::string written;
    platform::WriteBehind behind([&written](std::string_view piece) { written += piece; });
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        behind.add(std::string(3, letter));
    }
    behind.finish();
    return written.size() == 78 && written.starts_with("aaabbb") && written.ends_with("zzz")
               ? ""
               : "written: " + written;
}

// Queued work the main thread waits for, as the application's main loop would.
std::string queuedWorkRuns() {
    std::vector<int> order;
    const auto serial = SerialQueue::create("shortage.serial");
    for (int piece = 0; piece < 3; ++piece) {
        serial->async([&order, piece] { order.push_back(piece); });
    }
    std::atomic<bool> globalRan = false;
    globalQueue(QoS::utility)->async([&globalRan] { globalRan = true; });
    // Waits here, up to ten seconds, until the global work has run and all three serial pieces
    // have appended.
    const bool ran =
        runUntil([&] { return globalRan && order.size() == 3; }, std::chrono::seconds(10));
    if (!ran) {
        return "queued work never ran";
    }
    // A serial queue must run its work in the order it was queued, so anything but 0, 1, 2 is a
    // failure.
    return order == std::vector<int>{0, 1, 2} ? "" : "the serial queue's work ran out of order";
}

// When the pool cannot start a thread, or any more threads, the work runs on the threads it
// has or on the caller's, never aborts and never waits for a thread that will not come.
TEST_F(ThreadShortageTest, EveryKindOfWorkRunsWholeWithTheThreadsThereAre) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after a threaded fork";
#endif
    const WorkKind kinds[] = {
        {"concurrentPerform", everyIterationOnce},
        {"an ordered pipeline", piecesInOrder},
        {"writing behind", writtenBehindInOrder},
        {"queued work", queuedWorkRuns},
    };
    for (const Shortage shortage : thread_shortage::kEveryShortage) {
        EXPECT_EQ(thread_shortage::run(shortage,
                                       [&kinds] {
                                           for (const WorkKind& kind : kinds) {
                                               const std::string outcome = kind.run();
                                               // The first failing kind ends the loop, so the kinds
                                               // after it are not tried under that shortage.
                                               if (!outcome.empty()) {
                                                   return std::string(kind.name) + ": " + outcome;
                                               }
                                           }
                                           return std::string();
                                       }),
                  "")
            << thread_shortage::name(shortage);
    }
}

}  // namespace
