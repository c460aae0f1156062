#include "platform/dispatch/internal/Execution.h"

#include <atomic>
#include <cstdlib>

#include "platform/foundation/AnyError.h"
#include "platform/foundation/FailureReport.h"

namespace platform::dispatch::internal {
namespace {

// The innermost queue whose work the calling thread is running. Work of one queue may enter a
// `sync` of another, so each mark leads to the one it is inside of.
thread_local const HoldingQueue* innermostHeld = nullptr;

std::atomic<std::int64_t> outstanding{0};

}  // namespace

HoldingQueue::HoldingQueue(const Queue& queue) : queue_(queue), outer_(innermostHeld) {
    innermostHeld = this;
}

HoldingQueue::~HoldingQueue() {
    innermostHeld = outer_;
}

bool holds(const Queue& queue) {
    for (const HoldingQueue* held = innermostHeld; held != nullptr; held = held->outer_) {
        if (&held->queue_ == &queue) {
            return true;
        }
    }
    return false;
}

void workQueued() {
    outstanding.fetch_add(1, std::memory_order_acq_rel);
}

void workDone() {
    outstanding.fetch_sub(1, std::memory_order_acq_rel);
}

std::int64_t outstandingWork() {
    return outstanding.load(std::memory_order_acquire);
}

void runWork(const Queue& queue, Work& work) {
    {
        const HoldingQueue holding(queue);
        // The work is moved out so that what it captured is destroyed here, as work of this
        // queue and before it counts as done.
        Work running = std::move(work);
        try {
            running();
        } catch (...) {
            reportFailure(ReportLevel::error,
                          failureMessage("Work on queue \"" + queue.label() + "\" failed",
                                         AnyError::current().localizedDescription()));
        }
    }
    workDone();
}

void failFatally(const std::string& message, const CallSite& site) {
    reportFailure(ReportLevel::fatal, message, site);
    std::abort();
}

void failReentrantSync(const Queue& queue, const CallSite& site) {
    failFatally("Synchronous entry into queue \"" + queue.label() +
                    "\" from work that already runs on it would wait for itself for ever",
                site);
}

}  // namespace platform::dispatch::internal
