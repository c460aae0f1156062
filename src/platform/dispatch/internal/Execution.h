#pragma once

#include <cstdint>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Work.h"
#include "platform/foundation/CallSite.h"

// What every queue shares: which queues the calling thread is running work of, the count of
// outstanding work for quiescence, and the one place where queued work runs.
namespace platform::dispatch::internal {

// Marks the calling thread as running work of `queue` while it lives. The marks of one thread
// are chained through these objects, which live on its stack, so that a thread keeps no
// thread-local object that needs a destructor: glibc ends the process when it cannot note one.
class HoldingQueue {
public:
    explicit HoldingQueue(const Queue& queue);
    ~HoldingQueue();
    HoldingQueue(const HoldingQueue&) = delete;
    HoldingQueue& operator=(const HoldingQueue&) = delete;

private:
    friend bool holds(const Queue& queue);

    const Queue& queue_;
    const HoldingQueue* const outer_;
};

bool holds(const Queue& queue);

// Outstanding work: queued, running, or being handed from the clock to its queue.
void workQueued();
void workDone();
std::int64_t outstandingWork();

// Runs `work` as work of `queue`: catches and logs what it throws, destroys it, and counts it
// done.
void runWork(const Queue& queue, Work& work);

// Logs `message` at fatal level and aborts: a programming error that would otherwise hang.
[[noreturn]] void failFatally(const std::string& message, const CallSite& site = {});

// Aborts a synchronous entry that would wait for itself.
[[noreturn]] void failReentrantSync(const Queue& queue, const CallSite& site = {});

}  // namespace platform::dispatch::internal
