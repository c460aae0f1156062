#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "zip/LxZip.h"

// Where the bytes of one file entry land as they are inflated: a new file that takes the
// entry's name only once it is complete, or a string of the caller's. Either way nothing is
// there under the entry's name, or in the string, until commit(): a failure leaves whatever was
// there before and no temporary.
//
// The reading loop asks room() for space, reads into it and reports took(); one sink serves
// one entry on one thread.
//
// Example:
//   EntrySink sink(copy, declared);
//   const std::span<char> room = sink.room();
//   sink.took(read(room));                    // until a read finds nothing more
//   sink.commit();
namespace zip_internal {

class EntrySink {
public:
    // Into a new file named `name` in the open folder `folder`, shown as `path` in failures;
    // given `permissions` when there are any. Throws platform::FileSystemError when the file
    // cannot be made.
    EntrySink(int folder, std::string_view name, const std::filesystem::path& path,
              std::optional<mode_t> permissions);
    // Into `copy`, which is emptied now, of an entry that may hold `declared` bytes, each run
    // of them as `condenser` leaves it when there is one. What the copy reserves follows the
    // bytes kept, a few times what they fill at most, and never goes past `declared`.
    EntrySink(std::string& copy, std::uint64_t declared, LxZip::KeptBytesCondenser condenser = {});

    // Where the next bytes go: never empty, so a read past `declared` shows.
    std::span<char> room();
    // `count` bytes of the last room() hold the entry's next bytes. Throws
    // platform::FileSystemError when the file refuses them.
    void took(std::size_t count);
    // The entry is whole and checked: the file takes its name, or the copy its bytes.
    void commit();

private:
    std::optional<platform::AtomicFileWriter> file_;
    std::filesystem::path path_;
    std::optional<mode_t> permissions_;
    std::string* copy_ = nullptr;
    std::string kept_;
    LxZip::KeptBytesCondenser condenser_;
    std::uint64_t declared_ = 0;
    // The entry's bytes that arrived, kept or not.
    std::uint64_t arrived_ = 0;
    // Where the last room() began in the copy, when it was there.
    std::size_t roomStart_ = 0;
    bool roomInKept_ = false;
    std::vector<char> scratch_;
};

// Prints, not logs, that the item at `target` could not be given its permissions: callers and
// people reading the output know this line.
void printPermissionFailure(const std::filesystem::path& target, const std::string& reason);

}  // namespace zip_internal
