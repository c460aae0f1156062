#pragma once

#include <functional>

#include "platform/dispatch/Work.h"

namespace platform::dispatch::internal {

// Runs `task` on the process-wide worker pool.
//
// The pool grows by one thread whenever work arrives and no worker is free (up to 64), because
// work on pool threads blocks on locks and groups: a fixed small pool could starve itself into
// a deadlock. Workers idle for a while retire. A forked child starts with no worker and none of
// the parent's work. `task` must not throw.
//
// When no thread can be started (the system gives no more, or has no memory for one), the pool
// says so once and goes on with the workers it has; with none at all, `task` goes to the main
// queue, whose thread is always there: later and slower, but run.
void runOnPool(Work task);

// Runs `task` on a worker that is free or started for it, and answers true. When every worker
// is busy and no other can be started, answers false and leaves `task` as it was: a caller that
// would wait for it runs it itself rather than wait for a busy worker that may be waiting too.
bool runOnFreeWorker(Work& task);

// Starts a detached thread that runs `body`, or throws why it cannot.
using ThreadStarter = void (*)(std::function<void()> body);

// Makes the pool start its threads with `starter` from now on; nullptr restores the system's
// threads. For tests that make starting a thread fail.
void setThreadStarter(ThreadStarter starter);

}  // namespace platform::dispatch::internal
