#pragma once

// The platform's locks that a forked child reaches. A fork copies a lock as it is, held perhaps
// by a thread the child does not have, and the child would wait for it for ever. So the owner
// of each registers three steps here: before the fork it takes its lock, after it lets the lock
// go in the parent and in the child. In the child, whose one thread is the one that forked, it
// first makes anew what belonged to the parent's other threads: workers, the clock's thread,
// whoever waited on a condition.
//
// Each owner registers from a static initializer of its source, as the program starts: before
// any thread can be inside its part, and so before any fork that would need its steps.
namespace platform::internal {

// The stages in the order their steps run before a fork; after it they run in reverse order.
enum class ForkStage {
    // Calls into ICU (IcuCall.h). First: a fork waits here for calls under way, which take none
    // of the later stages' locks, while the runtime goes on.
    icu,
    // Values made once on first use without a lock of their own (the worker count): one that a
    // thread is making when the process forks is finished first, where the child would find it
    // half made for ever.
    valuesMadeOnce,
    // The dispatch runtime's locks, in the order it nests them: a global queue hands work to the
    // pool or, when the pool has no thread, to the main queue, while it holds its own lock.
    globalQueues,
    mainQueue,
    workerPool,
    clock,
};

// One stage's steps; a step a stage does not need is null.
struct ForkSteps {
    // Before the fork, on the thread that forks.
    void (*prepare)() = nullptr;
    // After it, in the parent.
    void (*inParent)() = nullptr;
    // After it, in the child.
    void (*inChild)() = nullptr;
};

// Registers the steps of `stage`, which has one owner. Throws std::bad_alloc when the C library
// has no memory to note the handlers that run them.
void registerForkSteps(ForkStage stage, ForkSteps steps);

// Registers the steps of the part that `part()` answers: its `holdForFork()`,
// `releaseAfterFork()` and `renewInChild()`. `part()` makes the part on first use, so that a
// fork also finishes one that a thread is making.
//
// Example:
//   [[maybe_unused]] const bool registeredForFork =
//       (internal::registerForFork<scheduler>(internal::ForkStage::clock), true);
template <auto part>
void registerForFork(ForkStage stage) {
    registerForkSteps(stage, {[] { part().holdForFork(); }, [] { part().releaseAfterFork(); },
                              [] { part().renewInChild(); }});
}

}  // namespace platform::internal
