/*
 * Runs entries in submission order through a gate guarded by `mutex_`. Plain entries run side by
 * side and are counted in `running_`; a barrier entry starts only when `running_` is zero and
 * holds `barrierRunning_` until it finishes. Queued work goes to the worker pool and calls
 * `finish` when done, which reopens the gate. A `sync` caller waits in the same deque and is
 * granted its turn on its own thread rather than being sent to the pool; `Turn`'s destructor then
 * calls `finish`. The global queues are built once, ignore barriers, and have their locks held
 * across a fork.
 */
#include "platform/dispatch/ConcurrentQueue.h"

#include <algorithm>
#include <array>
#include <thread>

#include "platform/dispatch/internal/Execution.h"
#include "platform/dispatch/internal/WorkerPool.h"
#include "platform/foundation/internal/ForkSafety.h"

namespace platform::dispatch {

std::shared_ptr<ConcurrentQueue> ConcurrentQueue::create(std::string label, QoS qos) {
    // Built with `new` because the constructor is private. Ownership by a `shared_ptr` is required
    // because `start` calls `shared_from_this`.
    return std::shared_ptr<ConcurrentQueue>(new ConcurrentQueue(std::move(label), qos, true));
}

ConcurrentQueue::Turn::Turn(ConcurrentQueue& queue, WorkFlags flags, const CallSite& site)
    : queue_(queue), barrier_(queue.isBarrier(flags)), nested_(queue.isCurrent()) {
    // A nested plain `sync` skips the wait because it already runs inside a counted slot.
    if (nested_ && barrier_) {
        internal::failReentrantSync(queue_, site);
    }
    if (!nested_) {
        std::unique_lock lock(queue_.mutex_);
        internal::SyncWaiter waiter;
        // The entry points at a waiter on this stack frame. That stays valid because this thread
        // blocks in `waitForTurn` until `start` grants the turn.
        queue_.waiting_.push_back({Work(), &waiter, barrier_});
        queue_.startReady();
        waiter.waitForTurn(lock);
    }
    holding_.emplace(queue_);
}

ConcurrentQueue::Turn::~Turn() {
    // The queue stops being marked as current before `finish` lets later entries start.
    holding_.reset();
    if (!nested_) {
        queue_.finish(barrier_);
    }
}

void ConcurrentQueue::enqueue(Work work, WorkFlags flags) {
    std::lock_guard lock(mutex_);
    waiting_.push_back({std::move(work), nullptr, isBarrier(flags)});
    startReady();
}

bool ConcurrentQueue::isBarrier(WorkFlags flags) const {
    // The flag must equal `barrier` exactly. The global queues are built with `honoursBarriers_`
    // false, so barrier work there runs as plain work.
    return honoursBarriers_ && flags == WorkFlags::barrier;
}

// With `mutex_` held: starts waiting entries from the head for as long as the gate allows.
// A barrier at the head waits for the running work to finish; nothing passes a waiting barrier.
void ConcurrentQueue::startReady() {
    // Example: with waiting [A plain, B barrier, C plain] and nothing running, A starts and
    // `running_` becomes 1. B then sits at the head with `running_` above zero, so the loop
    // returns and C stays behind B. When A finishes, B starts alone, and C starts only after B's
    // `finish`.
    while (!waiting_.empty() && !barrierRunning_) {
        if (waiting_.front().barrier) {
            if (running_ > 0) {
                return;
            }
            barrierRunning_ = true;
        } else {
            ++running_;
        }
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        start(std::move(entry));
    }
}

// With `mutex_` held.
void ConcurrentQueue::start(Entry entry) {
    if (entry.waiter) {
        entry.waiter->grant();
        return;
    }
    // The captured `self` keeps the queue alive until the work and its `finish` have both run.
    internal::runOnPool([self = std::static_pointer_cast<ConcurrentQueue>(shared_from_this()),
                         work = std::move(entry.work), barrier = entry.barrier]() mutable {
        internal::runWork(*self, work);
        self->finish(barrier);
    });
}

void ConcurrentQueue::finish(bool barrier) {
    std::lock_guard lock(mutex_);
    if (barrier) {
        barrierRunning_ = false;
    } else {
        --running_;
    }
    startReady();
}

namespace {

using GlobalQueues = std::array<std::shared_ptr<ConcurrentQueue>, 5>;

}  // namespace

std::shared_ptr<ConcurrentQueue> globalQueue(QoS qos) {
    static const GlobalQueues queues = [] {
        const auto make = [](const char* label, QoS qos) {
            return std::shared_ptr<ConcurrentQueue>(new ConcurrentQueue(label, qos, false));
        };
        return GlobalQueues{
            make("global.background", QoS::background),
            make("global.utility", QoS::utility),
            make("global.default", QoS::default_),
            make("global.userInitiated", QoS::userInitiated),
            make("global.userInteractive", QoS::userInteractive),
        };
    }();
    switch (qos) {
        case QoS::background:
            return queues[0];
        case QoS::utility:
            return queues[1];
        case QoS::unspecified:
        case QoS::default_:
            return queues[2];
        case QoS::userInitiated:
            return queues[3];
        case QoS::userInteractive:
            return queues[4];
    }
    // A value outside the enumerators falls back to the default queue.
    return queues[2];
}

std::size_t workerCount() {
    // `hardware_concurrency` may answer 0 when the count is unknown, so the `max` makes it at
    // least 1. The count is computed once and kept.
    static const std::size_t count = std::max(std::thread::hardware_concurrency(), 1U);
    return count;
}

// Taken in one order, let go in the reverse; in the child nothing of theirs belonged to another
// thread, so they are let go there as in the parent.
struct ConcurrentQueue::GlobalQueuesAcrossFork {
    static constexpr std::array kOrder{QoS::background, QoS::utility, QoS::default_,
                                       QoS::userInitiated, QoS::userInteractive};

    static void hold() {
        for (const QoS qos : kOrder) {
            globalQueue(qos)->mutex_.lock();
        }
    }

    static void release() {
        for (auto qos = kOrder.rbegin(); qos != kOrder.rend(); ++qos) {
            globalQueue(*qos)->mutex_.unlock();
        }
    }

    static const bool registered;
};

const bool ConcurrentQueue::GlobalQueuesAcrossFork::registered =
    (platform::internal::registerForkSteps(platform::internal::ForkStage::globalQueues,
                                           {hold, release, release}),
     true);

namespace {

// Calls `workerCount` while a fork is being prepared, so its once-made value already exists before
// the fork rather than being first made in the child.
[[maybe_unused]] const bool workerCountRegisteredForFork =
    (platform::internal::registerForkSteps(platform::internal::ForkStage::valuesMadeOnce,
                                           {.prepare = [] { static_cast<void>(workerCount()); }}),
     true);

}  // namespace

}  // namespace platform::dispatch
