#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/dispatch/Work.h"

namespace platform::dispatch {

namespace internal {

// What an OrderedPipeline does whatever its pieces answer: which piece starts next, how many
// run, which have finished, and the failure that ends the stream. Pieces are numbered from 0 in
// the order they are submitted.
class PipelineSchedule {
public:
    PipelineSchedule(std::size_t width, std::size_t depth);
    // Drops the pieces not started and waits for those running.
    ~PipelineSchedule();
    PipelineSchedule(const PipelineSchedule&) = delete;
    PipelineSchedule& operator=(const PipelineSchedule&) = delete;

    std::size_t pending() const;
    bool full() const;
    // Queues `piece`, whose exception fails the stream; throws the failure once there is one.
    void submit(Work piece);
    // Waits for the oldest pending piece; throws its failure, keeping it pending, when it failed.
    void awaitOldest();
    // Counts the oldest pending piece, finished, as taken.
    void takeOldest();

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace internal

// A stream of pieces of work run side by side on the global queue and answered in the order
// they were submitted: the caller submits pieces and takes their results, while at most `width`
// of them run and at most `depth` are pending (submitted and not yet taken), so the memory a
// stream holds is bounded however long it is. Pieces start in submission order; with a width
// of one they also run one after the other.
//
// A piece that throws fails the stream: no piece after it starts. The results of the pieces
// before it are still answered in order; then `next()` throws the failure, every time, and
// `submit()` throws it as soon as it has happened. Destroyed, the pipeline drops the pieces not
// yet started and waits for those running, whose results go unread: a caller that gives up on
// a failure of its own does not wait for the rest of the stream.
//
// One thread submits and takes; pieces run on workers of the pool, or on the submitting thread
// when no worker is free and none can be started, and must not wait for one another. Everything
// a piece refers to must outlive the pipeline.
//
// Example:
//   OrderedPipeline<Chunk> chunks(workerCount(), 2 * workerCount());
//   for (std::size_t index = 0; index < count; ++index) {
//       if (chunks.full()) {
//           write(chunks.next());
//       }
//       chunks.submit([index] { return deflate(index); });
//   }
//   while (chunks.pending() > 0) {
//       write(chunks.next());
//   }
template <class R>
class OrderedPipeline {
public:
    // Requires: 0 < width <= depth.
    OrderedPipeline(std::size_t width, std::size_t depth) : schedule_(width, depth) {}
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // The pieces submitted whose results are not taken yet; after a failure, those up to the
    // failed piece.
    std::size_t pending() const { return schedule_.pending(); }

    // True when `depth` pieces are pending: take a result before submitting again.
    bool full() const { return schedule_.full(); }

    // Queues `piece` behind the others. Requires: !full().
    void submit(std::function<R()> piece) {
        // Only this thread adds and removes results, and a deque keeps its elements in place
        // meanwhile, so the piece may fill its own while others are added or taken.
        std::optional<R>& result = results_.emplace_back();
        try {
            schedule_.submit([&result, piece = std::move(piece)] { result.emplace(piece()); });
        } catch (...) {
            results_.pop_back();
            throw;
        }
    }

    // Waits for the oldest pending piece and answers its result, or throws its failure.
    // Requires: pending() > 0.
    R next() {
        schedule_.awaitOldest();
        R result = std::move(*results_.front());
        results_.pop_front();
        schedule_.takeOldest();
        return result;
    }

private:
    std::deque<std::optional<R>> results_;
    // Declared last, destroyed first: its destructor waits for the pieces filling `results_`.
    internal::PipelineSchedule schedule_;
};

}  // namespace platform::dispatch
