#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "zip/LxZip.h"
#include "zip/internal/ArchiveEntries.h"

// The checks an archive passes before anything of it is written. minizip never inflates an
// entry beyond its declared size, so the declarations bound what unpacking can write; the bytes
// actually inflated are counted against the same bounds as they come.
namespace zip_internal {

// Walks every entry of `archive` from its first and refuses (refuseArchive) an archive with an
// entry whose name would land outside the destination (entryPathOf), that declares more than
// LxZip::kMaximumEntryCount entries or LxZip::kMaximumUnpackedSize bytes, more bytes than the
// disk of `destination` has free, an entry beyond its own `entrySizeLimit`, or entries that
// overlap in the file of `archiveSize` bytes. Answers each entry's own bound, in the archive's
// order: the caller's limit is asked only here, once for each entry, with its unpacked path.
std::vector<std::optional<std::uint64_t>> admittedEntryLimits(
    unzFile archive, const std::filesystem::path& destination, std::uint64_t archiveSize,
    const LxZip::EntrySizeLimit& entrySizeLimit);

}  // namespace zip_internal
