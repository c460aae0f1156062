#include "platform/dispatch/OrderedPipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/dispatch/internal/Execution.h"
#include "platform/dispatch/internal/FreeWorkerOrHere.h"

namespace platform::dispatch::internal {

// Shared with the workers: a worker the pool starts only after the pipeline is gone finds
// nothing queued and lets go of it.
struct PipelineSchedule::State {
    State(std::size_t width, std::size_t depth) : width(width), depth(depth) {}

    // With `mutex` held.
    std::size_t pending() const { return (failedPiece ? *failedPiece + 1 : submitted) - oldest; }

    // Runs queued pieces one after the other until none is left to start.
    void runQueued() {
        std::unique_lock lock(mutex);
        while (!queued.empty() && !failure) {
            Work piece = std::move(queued.front());
            queued.pop_front();
            const std::size_t number = submitted - queued.size() - 1;
            ++running;
            lock.unlock();
            std::exception_ptr thrown;
            try {
                piece();
            } catch (...) {
                thrown = std::current_exception();
            }
            // Destroyed before it counts as finished: what it captured may be the owner's.
            piece = Work();
            lock.lock();
            --running;
            finished[number - oldest] = true;
            // Pieces run side by side: the stream ends at the first piece that failed, which
            // need not be the first to fail.
            if (thrown && (!failedPiece || number < *failedPiece)) {
                failure = std::move(thrown);
                failedPiece = number;
            }
            changed.notify_all();
        }
        --workers;
    }

    const std::size_t width;
    const std::size_t depth;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Work> queued;  // not started yet, in order
    std::size_t submitted = 0;
    std::size_t oldest = 0;     // the number of the oldest pending piece
    std::deque<bool> finished;  // of the pieces from `oldest` on
    std::size_t running = 0;    // pieces running now
    std::size_t workers = 0;    // workers handed to the pool and not ended yet
    std::optional<std::size_t> failedPiece;
    std::exception_ptr failure;
};

PipelineSchedule::PipelineSchedule(std::size_t width, std::size_t depth)
    : state_(std::make_shared<State>(width, depth)) {}

PipelineSchedule::~PipelineSchedule() {
    State& state = *state_;
    std::deque<Work> dropped;
    {
        const std::lock_guard lock(state.mutex);
        dropped.swap(state.queued);
    }
    // Freed at once, outside the lock: what they hold may be large.
    dropped.clear();
    // Taken out: a worker that lets go of the state last must not be the one that frees an
    // exception its thrower may still be handling. Freed once the lock is let go.
    std::exception_ptr failure;
    std::unique_lock lock(state.mutex);
    state.changed.wait(lock, [&state] { return state.running == 0; });
    failure = std::exchange(state.failure, nullptr);
}

std::size_t PipelineSchedule::pending() const {
    const std::lock_guard lock(state_->mutex);
    return state_->pending();
}

bool PipelineSchedule::full() const {
    const std::lock_guard lock(state_->mutex);
    return state_->pending() >= state_->depth;
}

void PipelineSchedule::submit(Work piece) {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    if (state.failure) {
        const std::exception_ptr failure = state.failure;
        lock.unlock();
        std::rethrow_exception(failure);
    }
    state.queued.push_back(std::move(piece));
    state.finished.push_back(false);
    ++state.submitted;
    if (state.workers == state.width) {
        return;
    }
    ++state.workers;
    lock.unlock();
    // Without a worker that can start now, the queued pieces run here, as that worker would
    // have run them: a busy worker may itself be waiting for this stream.
    try {
        runOnFreeWorkerOrHere(QoS::unspecified, [state = state_] { state->runQueued(); });
    } catch (...) {
        // Nor memory to hand them on: every piece queued is still run and finished.
        state.runQueued();
    }
}

void PipelineSchedule::awaitOldest() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    if (state.pending() == 0) {
        failFatally("A result was asked of an ordered pipeline with no piece pending");
    }
    state.changed.wait(lock, [&state] { return state.finished.front(); });
    if (state.failedPiece == state.oldest) {
        const std::exception_ptr failure = state.failure;
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

void PipelineSchedule::takeOldest() {
    const std::lock_guard lock(state_->mutex);
    state_->finished.pop_front();
    ++state_->oldest;
}

}  // namespace platform::dispatch::internal
