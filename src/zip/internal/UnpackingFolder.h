#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "zip/LxZip.h"

// The folder an archive is unpacked into, held open: every folder and file of its entries is
// made below its descriptor one name at a time (mkdirat, openat), never through a symbolic link.
// No link planted at the destination's name or inside it, before or while the archive is
// unpacked, can lead a write outside it.
namespace zip_internal {

// An open file or folder, closed when it goes; empty when it could not be opened.
class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OwnedDescriptor();
    OwnedDescriptor(OwnedDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    explicit operator bool() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }

private:
    int descriptor_ = -1;
};

class UnpackingFolder {
public:
    // Whether a symbolic link at the destination's own path is followed (a place the caller
    // chose by that name) or refused (a place derived from untrusted text).
    enum class LinkAtItsPath { follow, refuse };

    // Creates the folder at `path` with any missing folders above it, then opens it. Throws
    // LxZipError::unzipFail() when it cannot be made or opened, or, when links are refused,
    // when a link is at the path.
    UnpackingFolder(const std::filesystem::path& path, LinkAtItsPath link);

    // The folder reached by `parts` below this one, made when missing (with the usual
    // permissions) when `create` is true; empty when a part is anything but a folder (a link
    // included) or cannot be made or opened. `throughLink` tells whether a link stood in the way.
    OwnedDescriptor folder(std::span<const std::string_view> parts, bool create,
                           bool* throughLink = nullptr) const;

private:
    OwnedDescriptor root_;
};

// LxZip::unzipFile() with the choice of what a link at the destination's own path means; the
// quick unpacking into Documents refuses one.
void unzipFile(const std::filesystem::path& zipFilePath, const std::filesystem::path& destination,
               UnpackingFolder::LinkAtItsPath link, const LxZip::UnzipOptions& options);

}  // namespace zip_internal
