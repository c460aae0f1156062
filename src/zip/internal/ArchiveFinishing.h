#pragma once

#include <cstdint>
#include <filesystem>

#include "zip/internal/ZipArchiveWriting.h"

// Closing an archive written through minizip, with the end records the format asks for. This
// minizip records a count of 65,535 entries or more as 0xFFFF and writes the zip64 end records
// only for a central directory that starts 4 GiB or more into the file: a larger count is then
// lost, and to readers that take 0xFFFF for "see the zip64 end record" (minizip among them) an
// archive of exactly 65,535 entries has a count they cannot find. For such a count the end
// record moves behind a zip64 end record and its locator, which hold the count whole.
namespace zip_internal {

// Closes `archive`, written at `path` with `entryCount` entries, and completes its end records.
// The same entries give the same bytes. Throws LxZipError::zipFail() when it cannot.
void finishArchive(Archive archive, const std::filesystem::path& path, std::uint64_t entryCount);

}  // namespace zip_internal
