#include "platform/dispatch/internal/FreeWorkerOrHere.h"

#include <utility>

#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/internal/Execution.h"
#include "platform/dispatch/internal/WorkerPool.h"

namespace platform::dispatch::internal {

bool runOnFreeWorkerOrHere(QoS qos, Work work) {
    // Straight to the pool: a global queue holds nothing back, so the work starts at once or
    // not at all.
    Work task = [queue = globalQueue(qos), work = std::move(work)]() mutable {
        runWork(*queue, work);
    };
    workQueued();
    bool handed = false;
    try {
        handed = runOnFreeWorker(task);
    } catch (...) {
        workDone();
        throw;
    }
    if (!handed) {
        task();
    }
    return handed;
}

}  // namespace platform::dispatch::internal
