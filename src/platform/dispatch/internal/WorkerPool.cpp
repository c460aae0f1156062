#include "platform/dispatch/internal/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/AnyError.h"
#include "platform/foundation/FailureReport.h"
#include "platform/foundation/internal/ForkSafety.h"

namespace platform::dispatch::internal {
namespace {

using namespace std::chrono_literals;

void startSystemThread(std::function<void()> body) {
    std::thread(std::move(body)).detach();
}

std::atomic<ThreadStarter> threadStarter{startSystemThread};

class WorkerPool {
public:
    // Queues `task` for a free worker or one started for it. When neither is there: with
    // `mayWaitForBusy` and any worker, `task` waits for a busy one; otherwise `task` is left as
    // it was and the answer is false.
    bool submit(Work& task, bool mayWaitForBusy) {
        bool taken = true;
        std::optional<std::string> cannotGrow;
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            if (tasks_.size() <= idle_) {
                arrived_.notify_one();
            } else {
                const bool started = workers_ < kMaxWorkers && startWorker();
                if (!started && (!mayWaitForBusy || workers_ == 0)) {
                    task = std::move(tasks_.back());
                    tasks_.pop_back();
                    taken = false;
                }
            }
            cannotGrow = std::exchange(unreportedFailure_, std::nullopt);
        }
        if (cannotGrow) {
            reportCannotGrow(*cannotGrow);
        }
        return taken;
    }

    void holdForFork() { mutex_.lock(); }
    void releaseAfterFork() { mutex_.unlock(); }

    // In a forked child, whose one thread is the one that forked: the workers counted, the
    // waiters of `arrived_` and the work queued for them are the parent's. The child starts
    // with no worker; the parent's work is neither run nor destroyed there.
    void renewInChild() {
        new (&arrived_) std::condition_variable;
        leftByParent_.push_back(std::move(tasks_));
        tasks_.clear();
        workers_ = 0;
        idle_ = 0;
        cannotGrowReported_ = false;
        unreportedFailure_.reset();
        mutex_.unlock();
    }

private:
    static constexpr std::size_t kMaxWorkers = 64;
    static constexpr auto kIdleLifetime = 10s;

    // With `mutex_` held. Notes why a worker could not be started, the first time in a row
    // that one could not, for the line written once the lock is let go.
    bool startWorker() {
        try {
            threadStarter.load()([this] { serve(); });
            ++workers_;
            cannotGrowReported_ = false;
            return true;
        } catch (...) {
            if (!cannotGrowReported_) {
                cannotGrowReported_ = true;
                try {
                    unreportedFailure_ = AnyError::current().localizedDescription();
                } catch (...) {
                }
            }
            return false;
        }
    }

    // Running short is no programming error: the line is an error, and a line that cannot be
    // written for want of memory is let go.
    static void reportCannotGrow(const std::string& why) noexcept {
        try {
            reportFailure(ReportLevel::error, failureMessage("Worker pool cannot grow", why));
        } catch (...) {
        }
    }

    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            ++idle_;
            const bool hasTask =
                arrived_.wait_for(lock, kIdleLifetime, [this] { return !tasks_.empty(); });
            --idle_;
            if (!hasTask) {
                --workers_;
                return;
            }
            Work task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            task = Work();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Work> tasks_;
    std::size_t workers_ = 0;
    std::size_t idle_ = 0;
    bool cannotGrowReported_ = false;
    std::optional<std::string> unreportedFailure_;
    std::vector<std::deque<Work>> leftByParent_;
};

// Never destroyed: detached workers may still wait on it while the process exits.
WorkerPool& pool() {
    static WorkerPool& pool = *new WorkerPool;
    return pool;
}

[[maybe_unused]] const bool registeredForFork =
    (platform::internal::registerForFork<pool>(platform::internal::ForkStage::workerPool), true);

}  // namespace

void runOnPool(Work task) {
    if (!pool().submit(task, true)) {
        mainQueue()->async(std::move(task));
    }
}

bool runOnFreeWorker(Work& task) {
    return pool().submit(task, false);
}

void setThreadStarter(ThreadStarter starter) {
    threadStarter.store(starter != nullptr ? starter : startSystemThread);
}

}  // namespace platform::dispatch::internal
