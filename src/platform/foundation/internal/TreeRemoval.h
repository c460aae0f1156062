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
// The walk keeps its own stack, so no depth of folders can exhaust the call stack.
RemovalOutcome removeTree(const std::filesystem::path& path) noexcept;

}  // namespace platform::internal
