/*
 * Holds the destination folder open and walks each entry's folder names below that descriptor with
 * openat and mkdirat, one name at a time. Every step opens with O_NOFOLLOW, so a link inside the
 * destination is never followed; only the destination's own name may be, and only when the caller
 * passes follow. OwnedDescriptor closes what it holds, and a move leaves -1 behind, so exactly one
 * owner closes each descriptor.
 */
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

// O_DIRECTORY makes the open fail on anything but a folder, O_NOFOLLOW on a link, and O_CLOEXEC
// keeps the descriptor out of child processes.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

OwnedDescriptor::~OwnedDescriptor() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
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
    // The error is ignored: an existing folder and a failure to make one both fall to the open
    // below, which alone decides.
    std::filesystem::create_directories(path, ignored);
    // Opened once; from here on the name at `path` is never looked up again.
    const int flags = link == LinkAtItsPath::follow ? kFolderFlags & ~O_NOFOLLOW : kFolderFlags;
    root_ = OwnedDescriptor(::open(path.c_str(), flags));
    if (!root_) {
        if (link == LinkAtItsPath::refuse) {
            // A link there would have the files written wherever it points.
            Log::warning("Refusing to unpack into \"" + Log::escaped(path.string()) +
                         "\": it is not a folder of its own");
        }
        throw LxZipError::unzipFail();
    }
}

OwnedDescriptor UnpackingFolder::folder(std::span<const std::string_view> parts, bool create,
                                        bool* throughLink) const {
    // A duplicate of the root, so the caller may close what is returned while root_ stays open;
    // with no parts the duplicate itself is returned.
    OwnedDescriptor reached(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
    for (const std::string_view part : parts) {
        // A part that failed left reached empty, and it is returned as it is.
        if (!reached) {
            return reached;
        }
        const std::string name(part);
        OwnedDescriptor next(::openat(reached.get(), name.c_str(), kFolderFlags));
        // EEXIST: made meanwhile, or something else is there, which the opening then judges.
        if (!next && errno == ENOENT && create &&
            (::mkdirat(reached.get(), name.c_str(), 0777) == 0 || errno == EEXIST)) {
            next = OwnedDescriptor(::openat(reached.get(), name.c_str(), kFolderFlags));
        }
        // Written only when a part fails to open, so a caller reads it only after an empty result.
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
