/*
 * Writes pieces through a given function on a thread of its own, so the caller goes on while
 * earlier pieces are written. A lone piece is only kept, and finish() writes it on the caller's
 * thread; a second piece starts the thread. add() blocks while mostWaiting_ pieces wait, and
 * reuses buffers the writer has emptied. A failure of the write function stops the writer, drops
 * what waits, and is thrown again by the next add() or finish().
 */
#include "platform/foundation/WriteBehind.h"

#include <algorithm>
#include <utility>

namespace platform {

WriteBehind::WriteBehind(std::function<void(std::string_view)> write, std::size_t waiting)
    : write_(std::move(write)), mostWaiting_(std::max<std::size_t>(waiting, 1)) {}

WriteBehind::~WriteBehind() {
    close(true);
}

void WriteBehind::add(std::string_view piece) {
    if (piece.empty()) {
        return;
    }
    // Until the thread starts, only the calling thread touches waiting_, so no lock is needed
    // here.
    if (!thread_.joinable()) {
        if (waiting_.empty()) {
            waiting_.emplace_back(piece);
            return;
        }
        thread_ = std::thread([this] { writeInTurn(); });
    }
    std::string buffer;
    {
        std::unique_lock lock(mutex_);
        // A failure also wakes this wait, so the caller gets the writer's error instead of waiting
        // on a queue that no longer drains.
        changed_.wait(lock, [this] { return failure_ || waiting_.size() < mostWaiting_; });
        rethrowFailure();
        if (!spare_.empty()) {
            buffer = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    // Copied outside the lock: the writing thread takes the next piece meanwhile. A buffer too
    // small is replaced by one of the piece's size, not grown to twice its own.
    if (buffer.capacity() < piece.size()) {
        buffer = std::string(piece);
    } else {
        buffer.assign(piece);
    }
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(buffer));
    }
    changed_.notify_all();
}

void WriteBehind::finish() {
    if (!thread_.joinable()) {
        if (!waiting_.empty()) {
            const std::string piece = std::move(waiting_.front());
            waiting_.clear();
            write_(piece);
        }
        return;
    }
    // Passing false lets the writer write every waiting piece before it is joined.
    close(false);
    const std::lock_guard lock(mutex_);
    rethrowFailure();
}

void WriteBehind::writeInTurn() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        // The queue can be empty here only after close(), so pieces queued before closing are all
        // written first.
        if (waiting_.empty()) {
            return;
        }
        std::string piece = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        std::exception_ptr failure;
        try {
            write_(piece);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // The written string keeps its capacity for a later add().
        spare_.push_back(std::move(piece));
        if (failure) {
            failure_ = failure;
            waiting_.clear();
        }
        changed_.notify_all();
        if (failure_) {
            return;
        }
    }
}

void WriteBehind::close(bool dropping) {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        // The destructor passes true: pieces not yet written are discarded instead of written.
        if (dropping) {
            waiting_.clear();
        }
    }
    changed_.notify_all();
    thread_.join();
}

void WriteBehind::rethrowFailure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

}  // namespace platform
