#include "platform/foundation/internal/IcuCall.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/foundation/internal/ForkSafety.h"

namespace platform::internal {
namespace {

// Counts the threads inside ICU; while a fork waits for them to leave, it lets none in, so that
// a steady stream of calls cannot hold a fork back.
class IcuGate {
public:
    void enter() {
        std::unique_lock lock(mutex_);
        forked_.wait(lock, [this] { return forksWaiting_ == 0; });
        ++inside_;
    }

    void leave() {
        std::lock_guard lock(mutex_);
        if (--inside_ == 0) {
            allLeft_.notify_all();
        }
    }

    // Returns once no thread is inside, with `mutex_` held through the fork: none enters.
    void holdForFork() {
        std::unique_lock lock(mutex_);
        ++forksWaiting_;
        allLeft_.wait(lock, [this] { return inside_ == 0; });
        --forksWaiting_;
        lock.release();
    }

    void releaseAfterFork() {
        forked_.notify_all();
        mutex_.unlock();
    }

    // In a forked child: whoever waited to enter, and any other fork waiting to happen, are
    // threads of the parent.
    void renewInChild() {
        new (&allLeft_) std::condition_variable;
        new (&forked_) std::condition_variable;
        forksWaiting_ = 0;
        mutex_.unlock();
    }

private:
    std::mutex mutex_;
    std::condition_variable allLeft_;
    std::condition_variable forked_;
    int inside_ = 0;
    int forksWaiting_ = 0;
};

// Never destroyed: threads may still call into ICU while the process exits.
IcuGate& gate() {
    static IcuGate& instance = *new IcuGate;
    return instance;
}

[[maybe_unused]] const bool registeredForFork = (registerForFork<gate>(ForkStage::icu), true);

// A plain count, so that a thread keeps no thread-local object with a destructor.
thread_local int callDepth = 0;

}  // namespace

IcuCall::IcuCall() {
    if (callDepth == 0) {
        gate().enter();
    }
    ++callDepth;
}

IcuCall::~IcuCall() {
    if (--callDepth == 0) {
        gate().leave();
    }
}

}  // namespace platform::internal
