#include "zip/internal/ArchiveAdmission.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "LxLog/Log.h"
#include "zip/internal/EntryPaths.h"

namespace zip_internal {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLocalHeaderSize = 30;

// The nearest folder at or above `path` that exists, to ask its disk for free space.
fs::path nearestExistingFolder(fs::path path) {
    std::error_code ignored;
    path = fs::absolute(path, ignored);
    while (!fs::is_directory(path, ignored) && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// Where one entry's bytes lie in the archive file: its local header, name, extra field and data.
struct EntrySpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The entry's span, found by opening it raw (no inflating, no decrypting): minizip then reads
// its local header and knows where the data starts. None for a method minizip cannot open,
// which unpacking refuses in its turn.
std::optional<EntrySpan> currentEntrySpan(unzFile archive, const unz_file_info64& info,
                                          std::uint64_t archiveSize) {
    if (info.compression_method != kStored && info.compression_method != kDeflated) {
        return std::nullopt;
    }
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK) {
        failUnzip();
    }
    const std::uint64_t dataStart = unzGetCurrentFileZStreamPos64(archive);
    const int localExtraSize = unzGetLocalExtrafield(archive, nullptr, 0);
    unzCloseCurrentFile(archive);
    const std::uint64_t headerSize = kLocalHeaderSize + info.size_filename +
                                     static_cast<std::uint64_t>(std::max(localExtraSize, 0));
    if (localExtraSize < 0 || dataStart < headerSize || dataStart > archiveSize ||
        info.compressed_size > archiveSize - dataStart) {
        refuseArchive("The archive's entries point outside the file; it is not unpacked");
    }
    return EntrySpan{dataStart - headerSize, dataStart + info.compressed_size};
}

// Two entries sharing bytes let a small archive unpack to any size: one deflated stream named
// by a thousand entries is a thousand full copies. No archiver writes them.
void refuseOverlaps(std::vector<EntrySpan> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const EntrySpan& lhs, const EntrySpan& rhs) { return lhs.begin < rhs.begin; });
    for (std::size_t index = 1; index < spans.size(); ++index) {
        if (spans[index].begin < spans[index - 1].end) {
            refuseArchive("The archive's entries overlap; it is not unpacked");
        }
    }
}

void refuseBeyondTheDisk(const fs::path& destination, std::uint64_t bytes) {
    std::error_code error;
    const fs::space_info space = fs::space(nearestExistingFolder(destination), error);
    if (!error && bytes > space.available) {
        refuseArchive("The archive needs " + std::to_string(bytes) + " bytes but the disk has " +
                      std::to_string(space.available) + " free; it is not unpacked");
    }
}

}  // namespace

std::vector<std::optional<std::uint64_t>> admittedEntryLimits(
    unzFile archive, const fs::path& destination, std::uint64_t archiveSize,
    const LxZip::EntrySizeLimit& entrySizeLimit) {
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::vector<EntrySpan> spans;
    std::vector<std::optional<std::uint64_t>> limits;
    do {
        const ArchiveEntry entry = readCurrentEntry(archive);
        const std::string path = entryPathOf(entry).path;
        const unz_file_info64& info = entry.info;
        ++entries;
        if (entries > LxZip::kMaximumEntryCount ||
            info.uncompressed_size > LxZip::kMaximumUnpackedSize - bytes) {
            refuseArchive("The archive holds more than " +
                          std::to_string(LxZip::kMaximumEntryCount) + " entries or " +
                          std::to_string(LxZip::kMaximumUnpackedSize) +
                          " bytes; it is not unpacked");
        }
        bytes += info.uncompressed_size;
        const std::optional<std::uint64_t> limit =
            entrySizeLimit ? entrySizeLimit({path, info.compressed_size, info.uncompressed_size})
                           : std::nullopt;
        if (limit && info.uncompressed_size > *limit) {
            refuseArchive("The zip entry \"" + Log::escaped(entry.name) + "\" declares " +
                          std::to_string(info.uncompressed_size) + " bytes, more than its " +
                          std::to_string(*limit) + "; the archive is not unpacked");
        }
        limits.push_back(limit);
        if (const std::optional<EntrySpan> span = currentEntrySpan(archive, info, archiveSize)) {
            spans.push_back(*span);
        }
    } while (goToNextEntry(archive));
    refuseOverlaps(std::move(spans));
    refuseBeyondTheDisk(destination, bytes);
    return limits;
}

}  // namespace zip_internal
