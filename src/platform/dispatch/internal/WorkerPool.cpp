#include "platform/dispatch/internal/WorkerPool.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dispatch/internal/Execution.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FailureReport.h"

namespace platform::dispatch::internal {
namespace {

using namespace std::chrono_literals;

class WorkerPool {
public:
    WorkerPool();

    void submit(Work task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > idle_ && workers_ < kMaxWorkers) {
            startWorker();
        } else {
            arrived_.notify_one();
        }
    }

    // Held across a fork, so that the child finds the pool whole.
    void holdForFork() { mutex_.lock(); }
    void releaseAfterFork() { mutex_.unlock(); }

    // In a forked child, whose one thread is the one that forked: the workers counted, the
    // waiters of `arrived_` and the work queued for them are the parent's. The child starts
    // with no worker; the parent's work is neither run nor destroyed there.
    void startAfreshInChild() {
        new (&arrived_) std::condition_variable;
        leftByParent_.push_back(std::move(tasks_));
        tasks_.clear();
        workers_ = 0;
        idle_ = 0;
        mutex_.unlock();
    }

private:
    static constexpr std::size_t kMaxWorkers = 64;
    static constexpr auto kIdleLifetime = 10s;

    // With `mutex_` held.
    void startWorker() {
        try {
            std::thread([this] { serve(); }).detach();
            ++workers_;
        } catch (const std::system_error& error) {
            // The workers already running take the task; without any, nothing ever would.
            if (workers_ == 0) {
                failFatally(std::string("No thread for the worker pool: ") + error.what());
            }
            reportFailure(ReportLevel::error,
                          failureMessage("Worker pool cannot grow", localizedDescription(error)));
            arrived_.notify_one();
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
    std::vector<std::deque<Work>> leftByParent_;
};

// Never destroyed: detached workers may still wait on it while the process exits.
WorkerPool& pool() {
    static WorkerPool& pool = *new WorkerPool;
    return pool;
}

WorkerPool::WorkerPool() {
    ::pthread_atfork([] { pool().holdForFork(); }, [] { pool().releaseAfterFork(); },
                     [] { pool().startAfreshInChild(); });
}

}  // namespace

void runOnPool(Work task) {
    pool().submit(std::move(task));
}

}  // namespace platform::dispatch::internal
