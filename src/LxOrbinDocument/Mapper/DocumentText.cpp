/*
 * Holds a document's text while it is written to a file step by step and parsed in runs side by
 * side. Each run that has been both read and written is handed to letGo, and recorded in
 * runsGone_. whole() fills those runs back in from a read-only descriptor on the writer's
 * temporary file. It needs no wait for the writing to end, because every byte let go was handed to
 * the system first. One mutex guards the runs, lengths and descriptor shared by the writing thread
 * and the parser.
 */
#include "LxOrbinDocument/Mapper/DocumentText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileSystemError.h"
#include "platform/foundation/MemoryPages.h"

DocumentText::DocumentText(std::string text, LetGo letGo)
    : text_(std::move(text)),
      letGo_(letGo ? std::move(letGo) : LetGo(platform::releaseWholePages)) {}

DocumentText::~DocumentText() {
    // A negative copy_ means no descriptor is held.
    if (copy_ >= 0) {
        ::close(copy_);
    }
}

// The descriptor is opened on the writer's temporary before anything is written into it, so it
// reads every byte the writer hands the system, however the writer ends.
bool DocumentText::writeCopy(const std::filesystem::path& path, std::size_t step) noexcept {
    // A step of 0 would never advance the loop, so the step is at least 1.
    step = std::max<std::size_t>(step, 1);
    try {
        platform::AtomicFileWriter writer(path);
        {
            const std::lock_guard hold(lock_);
            copyPath_ = path;
            // If this open fails, copy_ stays negative, so letGoOfCopiedRuns releases nothing and
            // the text stays whole.
            copy_ = ::open(writer.temporaryPath().c_str(), O_RDONLY | O_CLOEXEC);
        }
        const std::string_view text = text_;
        // With 10 bytes and a step of 4, the pieces are [0,4), [4,8) and [8,10), reported as
        // copied up to 4, 8 and 10.
        for (std::size_t begin = 0; begin < text.size(); begin += step) {
            writer.write(text.substr(begin, step));
            copiedUpTo(std::min(begin + step, text.size()));
        }
        writer.commit(platform::AtomicFileWriter::Durability::unflushed);
        return true;
    } catch (...) {
        return false;
    }
}

void DocumentText::copiedUpTo(std::size_t length) {
    const std::lock_guard hold(lock_);
    copiedLength_ = length;
    letGoOfCopiedRuns();
}

void DocumentText::runRead(std::size_t begin, std::size_t end) {
    const std::lock_guard hold(lock_);
    if (!keepingWhole_) {
        runsRead_.emplace_back(begin, end);
        letGoOfCopiedRuns();
    }
}

void DocumentText::letGoOfCopiedRuns() {
    // Without a descriptor, bytes let go could not be read back, so nothing goes.
    if (copy_ < 0) {
        return;
    }
    std::erase_if(runsRead_, [this](const Run& run) {
        if (run.second > copiedLength_) {
            return false;
        }
        letGo_(text_.data() + run.first, run.second - run.first);
        runsGone_.push_back(run);
        return true;
    });
}

// What went was in the copy before it went, so the copy's descriptor reads it whether or not
// the writing has ended since, or how.
std::string_view DocumentText::whole() {
    const std::lock_guard hold(lock_);
    keepingWhole_ = true;
    runsRead_.clear();
    for (const auto& [begin, end] : runsGone_) {
        for (std::size_t at = begin; at < end;) {
            // The loop handles short reads and retries on EINTR; a count of 0 means the copy ends
            // before the run does.
            const ssize_t count =
                ::pread(copy_, text_.data() + at, end - at, static_cast<off_t>(at));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                throw platform::FileSystemError(
                    "Could not read", copyPath_,
                    count < 0 ? std::error_code(errno, std::generic_category())
                              : std::make_error_code(std::errc::io_error));
            }
            at += static_cast<std::size_t>(count);
        }
    }
    // Cleared so that a later call reads nothing again.
    runsGone_.clear();
    return text_;
}
