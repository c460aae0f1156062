#include "platform/dispatch/internal/ForkSafety.h"

#include <new>
#include <pthread.h>

namespace platform::dispatch::internal {
namespace {

// The order in which the runtime itself nests them: a queue hands work to the pool or, when
// the pool has no thread, to the main queue, while it holds its own lock.
void prepare() {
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

}  // namespace platform::dispatch::internal
