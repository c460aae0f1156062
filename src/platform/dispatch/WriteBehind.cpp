#include "platform/dispatch/WriteBehind.h"

#include <algorithm>
#include <utility>

namespace platform {

WriteBehind::WriteBehind(std::function<void(std::string_view)> write, std::size_t waiting)
    : write_(std::move(write)), mostWaiting_(std::max<std::size_t>(waiting, 1)) {}

void WriteBehind::add(std::string_view piece) {
    if (piece.empty()) {
        return;
    }
    if (!pipeline_) {
        if (first_.empty()) {
            first_.assign(piece);
            return;
        }
        // One piece written at a time, in order; the one being written is pending too.
        pipeline_.emplace(1, mostWaiting_ + 1);
        writeBehind(std::move(first_));
    }
    // A written piece's buffer is taken back only when the pipeline is full, so the buffers
    // in use stay as many as the pieces it holds.
    std::string buffer = pipeline_->full() ? pipeline_->next() : std::string();
    // A buffer too small is replaced by one of the piece's size, not grown to twice its own.
    if (buffer.capacity() < piece.size()) {
        buffer = std::string(piece);
    } else {
        buffer.assign(piece);
    }
    writeBehind(std::move(buffer));
}

void WriteBehind::finish() {
    if (!pipeline_) {
        if (!first_.empty()) {
            const std::string piece = std::exchange(first_, std::string());
            write_(piece);
        }
        return;
    }
    while (pipeline_->pending() > 0) {
        pipeline_->next();
    }
}

void WriteBehind::writeBehind(std::string buffer) {
    pipeline_->submit([this, buffer = std::move(buffer)]() mutable {
        write_(buffer);
        return std::move(buffer);
    });
}

}  // namespace platform
