#include "zip/internal/UnpackingFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "LxLog/Log.h"
#include "zip/LxZipError.h"

namespace zip_internal {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

FolderDescriptor::~FolderDescriptor() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

FolderDescriptor& FolderDescriptor::operator=(FolderDescriptor&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

UnpackingFolder::UnpackingFolder(const std::filesystem::path& path, LinkAtItsPath link) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    // Opened once; from here on the name at `path` is never looked up again.
    const int flags = link == LinkAtItsPath::follow ? kFolderFlags & ~O_NOFOLLOW : kFolderFlags;
    root_ = FolderDescriptor(::open(path.c_str(), flags));
    if (!root_) {
        if (link == LinkAtItsPath::refuse) {
            // A link there would have the files written wherever it points.
            Log::warning("Refusing to unpack into \"" + Log::escaped(path.string()) +
                         "\": it is not a folder of its own");
        }
        throw LxZipError::unzipFail();
    }
}

FolderDescriptor UnpackingFolder::folder(std::span<const std::string_view> parts, bool create,
                                         bool* throughLink) const {
    FolderDescriptor reached(::dup(root_.get()));
    for (const std::string_view part : parts) {
        if (!reached) {
            return reached;
        }
        const std::string name(part);
        // EEXIST: a folder, or whatever else is there, which the opening then judges.
        if (create && ::mkdirat(reached.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
            return {};
        }
        FolderDescriptor next(::openat(reached.get(), name.c_str(), kFolderFlags));
        if (!next && throughLink != nullptr) {
            struct stat status {};
            *throughLink =
                ::fstatat(reached.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(status.st_mode);
        }
        reached = std::move(next);
    }
    return reached;
}

}  // namespace zip_internal
