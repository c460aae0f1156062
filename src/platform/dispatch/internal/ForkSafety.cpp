#include "platform/dispatch/internal/ForkSafety.h"

#include <new>
#include <pthread.h>

#include "platform/dispatch/ConcurrentQueue.h"

namespace platform::dispatch::internal {
namespace {

// The order in which the runtime itself nests them: a queue hands work to the pool or, when
// the pool has no thread, to the main queue, while it holds its own lock. Each is made here if
// it is not yet: a thread still making one when the process forks is waited for, where the
// child would otherwise find it half made for ever.
void prepare() {
    static_cast<void>(workerCount());
    holdGlobalQueuesForFork();
    holdMainQueueForFork();
    holdPoolForFork();
    holdClockForFork();
}

void resumeParent() {
    releaseClockAfterFork();
    releasePoolAfterFork();
    releaseMainQueueAfterFork();
    releaseGlobalQueuesAfterFork();
}

void startChild() {
    renewClockInChild();
    renewPoolInChild();
    renewMainQueueInChild();
    releaseGlobalQueuesAfterFork();
}

}  // namespace

void registerForkHandlers() {
    static const bool registered = [] {
        // Its one failure is the C library's want of memory.
        if (::pthread_atfork(prepare, resumeParent, startChild) != 0) {
            throw std::bad_alloc();
        }
        return true;
    }();
    static_cast<void>(registered);
}

namespace {

// Before any thread can be inside the runtime: the handlers registered by the first of its
// parts to be made would come too late for a fork while another thread makes that part.
[[maybe_unused]] const bool registeredAtStart = (registerForkHandlers(), true);

}  // namespace

}  // namespace platform::dispatch::internal
