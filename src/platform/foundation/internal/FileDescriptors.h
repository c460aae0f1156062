#pragma once

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/FilePath.h"
#include "platform/foundation/FileSystemError.h"

// Shared by the file sources of platform/foundation; not part of the platform's interface.
namespace platform::internal {

// Fails the operation with std::errc::invalid_argument when the path holds a NUL byte: the
// system would act on the part before it.
inline void refuseNulByte(std::string_view operation, const std::filesystem::path& path) {
    if (holdsNulByte(path.native())) {
        throw FileSystemError(operation, path, std::make_error_code(std::errc::invalid_argument));
    }
}

// Writes every byte, resuming after short writes and interruptions; `path` names the file in
// the error.
inline void writeAll(int descriptor, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError::fromErrno("Could not write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace platform::internal
