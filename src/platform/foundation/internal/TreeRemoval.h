#pragma once

#include <filesystem>
#include <system_error>

namespace platform::internal {

// Where a removal stopped and why; an empty code when everything was removed or nothing was
// there.
struct RemovalOutcome {
    std::error_code code;
    std::filesystem::path at;
};

// Removes the item at `path`, a folder with everything inside, the way removeItemIfPresent()
// promises: links are removed, never followed, and the root folder is never removed into under
// another name. A folder with the device and inode of "/" (a bind mount of it, at `path` or met
// inside the tree) is neither removed nor entered: the removal stops there with
// std::errc::operation_not_permitted, naming it, and when it is `path` itself nothing is removed.
// A folder moved out of the tree while it is emptied is not followed: the removal stops there
// with std::errc::no_such_file_or_directory, naming it where it was. Any depth of folders goes, as
// `rm -r` removes it: the walk holds two folders open at most and keeps a few bytes for each folder
// above the one it empties, never a path per folder.
RemovalOutcome removeTree(const std::filesystem::path& path) noexcept;

}  // namespace platform::internal
