#pragma once

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Work.h"

namespace platform::dispatch::internal {

// Runs `work` as work of the global queue of `qos` on a worker that is free or started for it,
// and answers true; when every worker is busy and no other can be started, runs it here, on the
// calling thread, and answers false. For work its caller would otherwise wait for, which must
// not wait for a worker that may be waiting too.
bool runOnFreeWorkerOrHere(QoS qos, Work work);

}  // namespace platform::dispatch::internal
