#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <unzip.h>
#include <utility>

#include "platform/foundation/CallSite.h"

// An archive read through minizip: the open archive, its current entry as its central record
// declares it, and the walk from one entry to the next. Every minizip result is checked; what
// fails is LxZipError::unzipFail(), and a refusal of hostile or unsupported content first says
// why in the log, since the error itself carries no detail.
namespace zip_internal {

inline constexpr uLong kStored = 0;
inline constexpr uLong kDeflated = 8;
inline constexpr uLong kEncryptedFlag = 0x1;

// Throws LxZipError::unzipFail().
[[noreturn]] void failUnzip();
// Logs `reason` as a warning and throws LxZipError::unzipFail().
[[noreturn]] void refuseArchive(const std::string& reason, platform::CallSite site = {});

struct ReadingArchiveCloser {
    void operator()(std::remove_pointer_t<unzFile>* archive) const { unzClose(archive); }
};
using ReadingArchive = std::unique_ptr<std::remove_pointer_t<unzFile>, ReadingArchiveCloser>;

// The archive at `path` opened on its first entry, whatever the length of its comment
// (endRecordBoundedFunctions); fails when it is no archive or declares no entry.
ReadingArchive openArchive(const std::filesystem::path& path);
// Closes the archive, failing when minizip reports a fault only found at the end.
void closeArchive(ReadingArchive archive);

// Closes the archive's current entry on every way out; close() gives the result a finished
// read needs (the CRC check happens there).
class OpenEntry {
public:
    explicit OpenEntry(unzFile archive) : archive_(archive) {}
    ~OpenEntry() {
        if (archive_ != nullptr) {
            unzCloseCurrentFile(archive_);
        }
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;

    int close() { return unzCloseCurrentFile(std::exchange(archive_, nullptr)); }

private:
    unzFile archive_;
};

// The current entry as its central record declares it.
struct ArchiveEntry {
    unz_file_info64 info{};
    // The name as stored, up to its declared length.
    std::string rawName;
    // Read as UTF-8 (ill-formed bytes as U+FFFD) with "\" read as "/".
    std::string name;
    bool isFolder = false;

    mode_t storedMode() const { return static_cast<mode_t>(info.external_fa >> 16); }
    bool isSymbolicLink() const;
    // The permission bits to give the item, when the stored ones let its owner read it at
    // least; lower ones come from archivers that stored no mode at all.
    std::optional<mode_t> permissions() const;
};

ArchiveEntry readCurrentEntry(unzFile archive);

// Moves to the next entry; false after the last of the entries the archive declares. A damaged
// central directory is a failure, not an early end: the entries after it would silently be
// missing.
bool goToNextEntry(unzFile archive);

}  // namespace zip_internal
