#include "zip/internal/EntrySink.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "LxLog/Log.h"
#include "platform/foundation/FileSystemError.h"

namespace zip_internal {

namespace {

namespace fs = std::filesystem;

// What a file's bytes pass through.
constexpr std::size_t kScratchSize = 4096;
// How much a kept copy is read into per read.
constexpr std::size_t kCopyStep = std::size_t{1} << 20;
// What a kept copy reserves before it has seen whether its entry holds what it declares, and
// how much more it reserves each time it is full. Every step copies what arrived so far, so
// the steps are few: a document of a 100,000-task plan takes one, of a million four.
constexpr std::size_t kFirstCopyReservation = std::size_t{32} << 20;
constexpr std::uint64_t kCopyGrowth = 4;

// Makes room for `size` bytes in a kept copy. The reservation follows the bytes that arrived,
// a few times what they fill at most, and never goes past the entry's declared size: an entry
// that declares gigabytes and holds a few bytes costs the first reservation and no more.
void reserveCopy(std::string& kept, std::size_t size, std::uint64_t declared) {
    if (size <= kept.capacity()) {
        return;
    }
    const std::uint64_t grownSize =
        std::max<std::uint64_t>(kFirstCopyReservation, kCopyGrowth * kept.capacity());
    // A fresh string reserves exactly what it is asked for; growing one in place may round the
    // request up to twice what it had, past the declared size.
    std::string grown;
    grown.reserve(static_cast<std::size_t>(std::clamp<std::uint64_t>(grownSize, size, declared)));
    grown.append(kept);
    kept.swap(grown);
}

}  // namespace

EntrySink::EntrySink(int folder, std::string_view name, const fs::path& path,
                     std::optional<mode_t> permissions)
    : path_(path), permissions_(permissions), scratch_(kScratchSize) {
    file_.emplace(folder, name, path);
}

EntrySink::EntrySink(std::string& copy, std::uint64_t declared, LxZip::KeptBytesCondenser condenser)
    : copy_(&copy), condenser_(std::move(condenser)), declared_(declared), scratch_(1) {
    copy.clear();
}

// minizip inflates no more than the declared size, so the copy is read in steps that stop
// there; the read that finds the end goes to the scratch buffer, and anything it still finds is
// more than the entry may hold.
std::span<char> EntrySink::room() {
    roomInKept_ = copy_ != nullptr && arrived_ < declared_;
    if (!roomInKept_) {
        return scratch_;
    }
    const std::size_t written = kept_.size();
    const auto step =
        static_cast<std::size_t>(std::min<std::uint64_t>(declared_ - arrived_, kCopyStep));
    reserveCopy(kept_, written + step, declared_);
    roomStart_ = written;
    kept_.resize(written + step);
    return std::span(kept_).subspan(written);
}

void EntrySink::took(std::size_t count) {
    arrived_ += count;
    if (roomInKept_) {
        const std::span<char> run = std::span(kept_).subspan(roomStart_, count);
        kept_.resize(roomStart_ + (condenser_ ? condenser_(run) : count));
    } else if (file_) {
        file_->write(std::string_view(scratch_.data(), count));
    }
}

// A file keeps the entry's own permissions, where it carries any; a failure to set them is
// printed and the file kept.
void EntrySink::commit() {
    if (!file_) {
        *copy_ = std::move(kept_);
        return;
    }
    if (permissions_) {
        try {
            file_->setPermissions(*permissions_);
        } catch (const platform::FileSystemError& error) {
            printPermissionFailure(path_, error.code().message());
        }
    }
    file_->commit(platform::AtomicFileWriter::Durability::unflushed);
}

void printPermissionFailure(const fs::path& target, const std::string& reason) {
    const std::string line = "Failed to set permissions to file " + Log::escaped(target.string()) +
                             ", error: " + reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace zip_internal
