#pragma once

// The locks of the dispatch runtime that a forked child reaches: the global queues', the main
// queue's, the worker pool's and the clock's. A fork copies a lock as it is, held by a thread the
// child does not have; so each is taken before the fork, in the one order below, and let go of
// after it in both processes. In the child, the workers, the clock's thread and whatever waited
// on them are the parent's: they are made anew there.
namespace platform::dispatch::internal {

// Registers the handlers with the C library, once: as the program starts, and from each of
// those locks' owners when it is made, so that no fork can come before them.
void registerForkHandlers();

// Defined beside each lock; called by the handlers alone. In the order they are taken.
void holdGlobalQueuesForFork();
void releaseGlobalQueuesAfterFork();

void holdMainQueueForFork();
void releaseMainQueueAfterFork();
void renewMainQueueInChild();

void holdPoolForFork();
void releasePoolAfterFork();
void renewPoolInChild();

void holdClockForFork();
void releaseClockAfterFork();
void renewClockInChild();

}  // namespace platform::dispatch::internal
