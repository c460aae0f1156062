#pragma once

#include <string>
#include <vector>

#include "zip/internal/ArchiveEntries.h"

// Where an entry lands below the folder an archive is unpacked into. A name that would lead
// elsewhere is a sign of a crafted archive, not a slip to repair: the whole archive is refused.
namespace zip_internal {

// An entry's place below the destination.
struct EntryPath {
    // The names of the folders and the file, in order: "a//./b/" gives {"a", "b"}.
    std::vector<std::string> parts;
    // The parts joined by "/": the path every caller's callback is given ("a/b").
    std::string path;
};

// The place of `entry`; refuses the archive (refuseArchive) when its name holds a NUL byte, is
// absolute, holds a ".." part, names no file, or has more parts or a longer path than
// LxZip::kMaximumEntryPathParts or LxZip::kMaximumEntryPathLength.
EntryPath entryPathOf(const ArchiveEntry& entry);

}  // namespace zip_internal
