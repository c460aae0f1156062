/*
 * Tracks which runs of a shared document text are both parsed and already written to a file, and
 * returns their memory to the system. The writing thread reports progress through writtenUpTo for
 * each piece and then writeFinished once. The parser reports each run it has read through the
 * runRead callback from release(). All shared state sits under lock_. If the text is needed whole
 * again, restore waits for the writing to end and reloads the text from the finished file.
 */
#include "LxOrbinDocument/Manager/internal/DocumentTextRelease.h"

#include <fstream>
#include <system_error>

#include "platform/foundation/FileSystemError.h"
#include "platform/foundation/MemoryPages.h"

namespace lx::internal {

DocumentTextRelease::DocumentTextRelease(std::string& text, std::filesystem::path written)
    : text_(text), written_(std::move(written)) {}

// A run read earlier may only now be covered. For example, run [0,100) read while 50 bytes were
// written is let go here once `length` reaches 100.
void DocumentTextRelease::writtenUpTo(std::size_t length) {
    const std::lock_guard hold(lock_);
    writtenLength_ = length;
    releaseWrittenRuns();
}

void DocumentTextRelease::writeFinished(bool written) {
    {
        const std::lock_guard hold(lock_);
        complete_ = written;
    }
    // The waiter in restore rechecks complete_ under the lock, so notifying after the lock is
    // released is enough.
    finished_.notify_all();
}

TextRelease DocumentTextRelease::release() {
    return {.runRead =
                [this](std::size_t begin, std::size_t end) {
                    const std::lock_guard hold(lock_);
                    // Once restore has set keeping_, later runs are ignored, so the text stays
                    // whole from then on.
                    if (!keeping_) {
                        runsRead_.emplace_back(begin, end);
                        releaseWrittenRuns();
                    }
                },
            .restore = [this] { restore(); }};
}

void DocumentTextRelease::releaseWrittenRuns() {
    std::erase_if(runsRead_, [this](const std::pair<std::size_t, std::size_t>& run) {
        // A run that ends past the written length stays queued until a later writtenUpTo covers
        // its end.
        if (run.second > writtenLength_) {
            return false;
        }
        platform::releaseWholePages(text_.data() + run.first, run.second - run.first);
        released_ = true;
        return true;
    });
}

void DocumentTextRelease::restore() {
    std::unique_lock hold(lock_);
    keeping_ = true;
    runsRead_.clear();
    // With nothing let go the text is still intact, so there is no need to wait for the writing or
    // read the file.
    if (!released_) {
        return;
    }
    finished_.wait(hold, [this] { return complete_.has_value(); });
    std::ifstream file(written_, std::ios::binary);
    // This reads the whole file over the text, not only the runs that went. A short file fails
    // `file`, and extra bytes make peek differ from EOF; either case throws, as does an incomplete
    // write.
    if (*complete_) {
        file.read(text_.data(), static_cast<std::streamsize>(text_.size()));
    }
    if (!*complete_ || !file || file.peek() != std::ifstream::traits_type::eof()) {
        throw platform::FileSystemError("Could not read", written_,
                                        std::make_error_code(std::errc::io_error));
    }
    // Cleared so that a second restore returns at once.
    released_ = false;
}

}  // namespace lx::internal
