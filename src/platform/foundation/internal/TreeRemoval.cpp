#include "platform/foundation/internal/TreeRemoval.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::internal {
namespace {

namespace fs = std::filesystem;

RemovalOutcome failed(int reason, fs::path at) {
    return {std::error_code(reason, std::generic_category()), std::move(at)};
}

bool isSameItem(const struct stat& lhs, const struct stat& rhs) {
    return lhs.st_dev == rhs.st_dev && lhs.st_ino == rhs.st_ino;
}

// One folder being emptied: its stream (whose descriptor the removals inside go through), its
// path for the failure's text, and the names in it still to remove.
class OpenFolder {
public:
    OpenFolder(DIR* stream, fs::path path, std::string name)
        : stream_(stream), path_(std::move(path)), name_(std::move(name)) {}
    ~OpenFolder() {
        if (stream_ != nullptr) {
            ::closedir(stream_);
        }
    }
    OpenFolder(OpenFolder&& other) noexcept
        : stream_(std::exchange(other.stream_, nullptr)),
          path_(std::move(other.path_)),
          name_(std::move(other.name_)),
          names_(std::move(other.names_)) {}
    OpenFolder& operator=(OpenFolder&&) = delete;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int descriptor() const { return ::dirfd(stream_); }
    const fs::path& path() const { return path_; }
    // Its name in the folder above.
    const std::string& name() const { return name_; }
    std::vector<std::string>& names() { return names_; }

    // Reads every name before any is removed: a folder changed while it is read may skip names.
    int readNames() {
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(stream_);
            if (entry == nullptr) {
                return errno;
            }
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names_.emplace_back(name);
            }
        }
    }

private:
    DIR* stream_;
    fs::path path_;
    std::string name_;
    std::vector<std::string> names_;
};

// Opens the folder `name` in the folder `parent` (AT_FDCWD for a path of its own) without
// following a link, and refuses it when it is the root folder under another name. The check is
// made on the opened folder, so no swap after it can slip the root in.
RemovalOutcome openFolder(int parent, const fs::path& path, std::string name,
                          const struct stat& root, std::vector<OpenFolder>& folders) {
    const char* const opened = parent == AT_FDCWD ? path.c_str() : name.c_str();
    const int descriptor =
        ::openat(parent, opened, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return failed(errno, path);
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        const int reason = errno;
        ::close(descriptor);
        return failed(reason, path);
    }
    if (isSameItem(status, root)) {
        ::close(descriptor);
        return failed(EPERM, path);
    }
    DIR* const stream = ::fdopendir(descriptor);
    if (stream == nullptr) {
        const int reason = errno;
        ::close(descriptor);
        return failed(reason, path);
    }
    OpenFolder& folder = folders.emplace_back(stream, path, std::move(name));
    if (const int reason = folder.readNames(); reason != 0) {
        return failed(reason, path);
    }
    return {};
}

// An item that went away meanwhile is as good as removed.
RemovalOutcome removed(int result, const fs::path& path) {
    return result == 0 || errno == ENOENT ? RemovalOutcome{} : failed(errno, path);
}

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
            return removed(::unlink(path.c_str()), path);
        }
        std::vector<OpenFolder> folders;
        if (RemovalOutcome outcome = openFolder(AT_FDCWD, path, {}, root, folders); outcome.code) {
            return outcome;
        }
        while (!folders.empty()) {
            OpenFolder& folder = folders.back();
            if (folder.names().empty()) {
                const fs::path emptied = folder.path();
                const std::string name = folder.name();
                folders.pop_back();
                const int result = folders.empty() ? ::rmdir(emptied.c_str())
                                                   : ::unlinkat(folders.back().descriptor(),
                                                                name.c_str(), AT_REMOVEDIR);
                if (RemovalOutcome outcome = removed(result, emptied); outcome.code) {
                    return outcome;
                }
                continue;
            }
            std::string name = std::move(folder.names().back());
            folder.names().pop_back();
            const fs::path inside = folder.path() / name;
            struct stat item {};
            if (::fstatat(folder.descriptor(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) {
                    continue;
                }
                return failed(errno, inside);
            }
            if (!S_ISDIR(item.st_mode)) {
                if (RemovalOutcome outcome =
                        removed(::unlinkat(folder.descriptor(), name.c_str(), 0), inside);
                    outcome.code) {
                    return outcome;
                }
                continue;
            }
            const int parent = folder.descriptor();
            if (RemovalOutcome outcome = openFolder(parent, inside, std::move(name), root, folders);
                outcome.code) {
                return outcome;
            }
        }
        return {};
    } catch (...) {
        return failed(ENOMEM, path);
    }
}

}  // namespace platform::internal
