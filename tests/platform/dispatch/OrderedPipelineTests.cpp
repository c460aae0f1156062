#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/OrderedPipeline.h"
#include "support/DispatchTest.h"

namespace {

using platform::dispatch::OrderedPipeline;

class OrderedPipelineTest : public DispatchTest {};

// Submits `count` pieces made by `pieceOf`, taking a result whenever the pipeline is full, and
// answers the results in the order taken.
template <class R, class MakePiece>
std::vector<R> runStream(OrderedPipeline<R>& pipeline, std::size_t count, MakePiece pieceOf) {
    std::vector<R> results;
    for (std::size_t index = 0; index < count; ++index) {
        if (pipeline.full()) {
            results.push_back(pipeline.next());
        }
        pipeline.submit(pieceOf(index));
    }
    while (pipeline.pending() > 0) {
        results.push_back(pipeline.next());
    }
    return results;
}

struct Shape {
    std::size_t width;
    std::size_t depth;
    std::size_t pieces;
};

// Pieces of unequal cost finish in any order; their results come in the order submitted, and
// no more run at once than the width allows.
TEST_F(OrderedPipelineTest, ResultsComeInSubmissionOrderWithinTheWidth) {
    for (const Shape shape : {Shape{1, 1, 40}, Shape{1, 4, 100}, Shape{3, 3, 100}, Shape{4, 8, 300},
                              Shape{8, 16, 500}}) {
        SCOPED_TRACE(testing::Message() << "width " << shape.width << ", depth " << shape.depth);
        std::atomic<std::size_t> running{0};
        std::atomic<std::size_t> mostRunning{0};
        OrderedPipeline<std::string> pipeline(shape.width, shape.depth);
        const std::vector<std::string> results =
            runStream(pipeline, shape.pieces, [&](std::size_t index) {
                return [&, index] {
                    const std::size_t now = ++running;
                    std::size_t most = mostRunning.load();
                    while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
                    }
                    // Later pieces are cheaper, so they tend to overtake earlier ones.
                    std::string text;
                    for (std::size_t step = 0; step < (shape.pieces - index) * 50; ++step) {
                        text = std::to_string(step * index);
                    }
                    --running;
                    return std::to_string(index);
                };
            });

        ASSERT_EQ(results.size(), shape.pieces);
        for (std::size_t index = 0; index < shape.pieces; ++index) {
            EXPECT_EQ(results[index], std::to_string(index));
        }
        EXPECT_LE(mostRunning.load(), shape.width);
    }
}

// A piece that finishes first still waits for its turn behind one that is held.
TEST_F(OrderedPipelineTest, AHeldPieceKeepsItsPlace) {
    TestLatch secondDone(1);
    OrderedPipeline<int> pipeline(2, 2);
    pipeline.submit([&] { return secondDone.wait() ? 1 : -1; });
    pipeline.submit([&] {
        secondDone.countDown();
        return 2;
    });
    EXPECT_EQ(pipeline.next(), 1);
    EXPECT_EQ(pipeline.next(), 2);
    EXPECT_EQ(pipeline.pending(), 0U);
}

// While the pieces are held, only `width` of them start and the pipeline is full at `depth`.
TEST_F(OrderedPipelineTest, AtMostWidthRunAndDepthArePending) {
    constexpr std::size_t kWidth = 3;
    constexpr std::size_t kDepth = 5;
    TestLatch open(1);
    TestLatch widthStarted(kWidth);
    std::atomic<std::size_t> started{0};
    OrderedPipeline<std::size_t> pipeline(kWidth, kDepth);
    for (std::size_t index = 0; index < kDepth; ++index) {
        EXPECT_FALSE(pipeline.full());
        pipeline.submit([&, index] {
            ++started;
            widthStarted.countDown();
            open.wait();
            return index;
        });
    }
    EXPECT_TRUE(pipeline.full());
    EXPECT_EQ(pipeline.pending(), kDepth);
    ASSERT_TRUE(widthStarted.wait());
    EXPECT_EQ(started.load(), kWidth);

    open.countDown();
    EXPECT_EQ(pipeline.next(), 0U);
    EXPECT_FALSE(pipeline.full());
    EXPECT_EQ(pipeline.pending(), kDepth - 1);
}

// The results before a failed piece come first; then the failure, every time it is asked, and
// nothing after it starts when the pieces run one at a time.
TEST_F(OrderedPipelineTest, AFailureIsHandedBackInItsTurnAndEndsTheStream) {
    for (const Shape shape : {Shape{1, 3, 30}, Shape{4, 8, 30}}) {
        SCOPED_TRACE(testing::Message() << "width " << shape.width);
        constexpr std::size_t kFailing = 5;
        std::vector<std::atomic<bool>> ran(shape.pieces);
        std::vector<std::size_t> results;
        OrderedPipeline<std::size_t> pipeline(shape.width, shape.depth);
        try {
            for (std::size_t index = 0; index < shape.pieces; ++index) {
                if (pipeline.full()) {
                    results.push_back(pipeline.next());
                }
                pipeline.submit([&ran, index] {
                    ran[index] = true;
                    if (index == kFailing) {
                        throw std::runtime_error("piece 5");
                    }
                    return index;
                });
            }
            while (pipeline.pending() > 0) {
                results.push_back(pipeline.next());
            }
            FAIL() << "the failure was not handed back";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "piece 5");
        }
        while (results.size() < kFailing && pipeline.pending() > 1) {
            results.push_back(pipeline.next());
        }
        EXPECT_EQ(results, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(pipeline.pending(), 1U);
        EXPECT_THROW(pipeline.next(), std::runtime_error);
        EXPECT_THROW(pipeline.submit([] { return std::size_t{0}; }), std::runtime_error);
        if (shape.width == 1) {
            EXPECT_TRUE(std::none_of(ran.begin() + kFailing + 1, ran.end(),
                                     [](const std::atomic<bool>& run) { return run.load(); }));
        }
    }
}

// Two pieces fail out of order: the earlier one's failure is the stream's.
TEST_F(OrderedPipelineTest, TheFailureHandedBackIsTheEarliestPieces) {
    TestLatch laterFailed(1);
    OrderedPipeline<int> pipeline(2, 2);
    pipeline.submit([&]() -> int {
        laterFailed.wait();
        throw std::runtime_error("earlier");
    });
    pipeline.submit([&]() -> int {
        laterFailed.countDown();
        throw std::runtime_error("later");
    });
    try {
        pipeline.next();
        FAIL() << "the failure was not handed back";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "earlier");
    }
}

// Counts down `latch` when the piece holding it is destroyed.
struct DestructionNote {
    explicit DestructionNote(TestLatch& latch) : latch(latch) {}
    ~DestructionNote() { latch.countDown(); }
    TestLatch& latch;
};

// Destroyed with pieces running and more queued: it drops the queued ones, never starting
// them, and waits for the running ones, whose results go unread.
TEST_F(OrderedPipelineTest, DestroyedWhileRunningWaitsForTheRunningAndDropsTheQueued) {
    constexpr std::size_t kWidth = 2;
    constexpr std::size_t kPieces = 6;
    TestLatch open(1);
    TestLatch widthStarted(kWidth);
    TestLatch queuedDropped(kPieces - kWidth);
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> finished{0};
    auto pipeline = std::make_unique<OrderedPipeline<std::vector<int>>>(kWidth, kPieces);
    for (std::size_t index = 0; index < kPieces; ++index) {
        pipeline->submit([&, note = std::make_shared<DestructionNote>(queuedDropped)] {
            ++started;
            widthStarted.countDown();
            open.wait();
            ++finished;
            return std::vector<int>(1000, 1);
        });
    }
    ASSERT_TRUE(widthStarted.wait());
    std::thread destroying([&pipeline] { pipeline.reset(); });
    // The pieces held are let go only once the others are dropped.
    EXPECT_TRUE(queuedDropped.wait());
    open.countDown();
    destroying.join();
    EXPECT_EQ(started.load(), kWidth);
    EXPECT_EQ(finished.load(), kWidth);
}

// Dropped at once, again and again, with its workers still on their way: nothing is left
// running or leaked, and what the dropped pieces hold is freed.
TEST_F(OrderedPipelineTest, DroppedAtOnceLeavesNothingBehind) {
    const auto held = std::make_shared<int>(0);
    for (int round = 0; round < 200; ++round) {
        OrderedPipeline<std::shared_ptr<int>> pipeline(4, 8);
        for (int index = 0; index < 8; ++index) {
            pipeline.submit([held] { return held; });
        }
        if (round % 2 == 0) {
            pipeline.next();
        }
    }
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
