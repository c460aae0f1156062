#include "platform/foundation/internal/TreeRemoval.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::internal {
namespace {

namespace fs = std::filesystem;

// A link is never followed: not at the path, not inside the tree, not on the way back up.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

RemovalOutcome failed(int reason, fs::path at) {
    return {std::error_code(reason, std::generic_category()), std::move(at)};
}

bool isSameItem(const struct stat& lhs, const struct stat& rhs) {
    return lhs.st_dev == rhs.st_dev && lhs.st_ino == rhs.st_ino;
}

// An item that went away meanwhile is as good as removed.
int removalFailure(int result) {
    return result == 0 || errno == ENOENT ? 0 : errno;
}

struct StreamCloser {
    void operator()(DIR* stream) const { ::closedir(stream); }
};
using FolderStream = std::unique_ptr<DIR, StreamCloser>;

// One folder on the way from the removed one down to the one being emptied, both included:
// which folder it is, to know it again on the way back up, and its name in the folder above.
struct Level {
    dev_t device;
    ino_t inode;
    std::string name;
};

// The walk holds one folder open, the one being emptied, and a record of each folder above it,
// so a tree of any depth goes with two descriptors at most and memory that grows with its depth
// alone. It goes down by name and back up by "..", and the folder reached by ".." must be the
// one it came down from: a folder moved out of the tree meanwhile is not followed out of it.
class TreeWalk {
public:
    TreeWalk(const fs::path& top, const struct stat& root) : top_(top), root_(root) {}

    RemovalOutcome removeAll() {
        if (const int reason = enter(::openat(AT_FDCWD, top_.c_str(), kFolderFlags), {});
            reason != 0) {
            return failed(reason, top_);
        }
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder_.get());
            if (entry != nullptr) {
                if (RemovalOutcome outcome = removeItem(entry->d_name); outcome.code) {
                    return outcome;
                }
                continue;
            }
            if (errno != 0) {
                return failed(errno, pathOf({}));
            }
            // A folder changed while it is read may have had names skipped: it counts as empty
            // once a whole read meets no name at all.
            if (metNames_) {
                metNames_ = false;
                ::rewinddir(folder_.get());
                continue;
            }
            if (levels_.size() == 1) {
                folder_.reset();
                if (const int reason = removalFailure(::rmdir(top_.c_str())); reason != 0) {
                    return failed(reason, top_);
                }
                return {};
            }
            if (RemovalOutcome outcome = leaveEmptiedFolder(); outcome.code) {
                return outcome;
            }
        }
    }

private:
    // Makes the folder open at `descriptor` (its name `name` in the current one) the one being
    // emptied, or answers why it cannot be (and closes the descriptor). The check is made on
    // the opened folder, so no swap after it can slip the root folder in.
    int enter(int descriptor, std::string name) {
        if (descriptor < 0) {
            return errno;
        }
        struct stat status {};
        int reason = ::fstat(descriptor, &status) != 0 ? errno
                     : isSameItem(status, root_)       ? EPERM
                                                       : 0;
        FolderStream stream(reason == 0 ? ::fdopendir(descriptor) : nullptr);
        if (reason == 0 && !stream) {
            reason = errno;
        }
        if (reason != 0) {
            ::close(descriptor);
            return reason;
        }
        levels_.push_back({status.st_dev, status.st_ino, std::move(name)});
        folder_ = std::move(stream);
        metNames_ = false;
        return 0;
    }

    // `name` is the stream's: read before the stream goes, as it does when the walk enters it.
    RemovalOutcome removeItem(const char* name) {
        if (std::string_view(name) == "." || std::string_view(name) == "..") {
            return {};
        }
        metNames_ = true;
        const int folder = ::dirfd(folder_.get());
        struct stat status {};
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? RemovalOutcome{} : failed(errno, pathOf(name));
        }
        if (!S_ISDIR(status.st_mode)) {
            const int reason = removalFailure(::unlinkat(folder, name, 0));
            return reason == 0 ? RemovalOutcome{} : failed(reason, pathOf(name));
        }
        if (const int reason = enter(::openat(folder, name, kFolderFlags), name); reason != 0) {
            return failed(reason, pathOf(name));
        }
        return {};
    }

    // Goes back up to the folder above the emptied one and removes it there.
    RemovalOutcome leaveEmptiedFolder() {
        const int above = ::openat(::dirfd(folder_.get()), "..", kFolderFlags);
        struct stat status {};
        if (above < 0 || ::fstat(above, &status) != 0) {
            const int reason = errno;
            if (above >= 0) {
                ::close(above);
            }
            return failed(reason, pathOf({}));
        }
        const Level& expected = levels_[levels_.size() - 2];
        if (status.st_dev != expected.device || status.st_ino != expected.inode) {
            ::close(above);
            return failed(ENOENT, pathOf({}));
        }
        FolderStream stream(::fdopendir(above));
        if (!stream) {
            const int reason = errno;
            ::close(above);
            return failed(reason, pathOf({}));
        }
        const std::string emptied = std::move(levels_.back().name);
        levels_.pop_back();
        folder_ = std::move(stream);
        metNames_ = false;
        const int reason =
            removalFailure(::unlinkat(::dirfd(folder_.get()), emptied.c_str(), AT_REMOVEDIR));
        return reason == 0 ? RemovalOutcome{} : failed(reason, pathOf(emptied));
    }

    // The path of the item `name` in the folder being emptied (of that folder for none), for a
    // failure's text: only then is a path the depth of the tree long made.
    fs::path pathOf(std::string_view name) const {
        fs::path path = top_;
        for (std::size_t level = 1; level < levels_.size(); ++level) {
            path /= levels_[level].name;
        }
        return name.empty() ? path : path / name;
    }

    const fs::path& top_;
    const struct stat& root_;
    // From the removed folder down to the one being emptied.
    std::vector<Level> levels_;
    FolderStream folder_;
    // Whether the current read of the folder being emptied has met a name.
    bool metNames_ = false;
};

}  // namespace

RemovalOutcome removeTree(const fs::path& path) noexcept {
    try {
        struct stat root {};
        if (::stat("/", &root) != 0) {
            return failed(errno, "/");
        }
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            return errno == ENOENT ? RemovalOutcome{} : failed(errno, path);
        }
        if (!S_ISDIR(status.st_mode)) {
            const int reason = removalFailure(::unlink(path.c_str()));
            return reason == 0 ? RemovalOutcome{} : failed(reason, path);
        }
        return TreeWalk(path, root).removeAll();
    } catch (...) {
        return failed(ENOMEM, path);
    }
}

}  // namespace platform::internal
