/*
 * Lists folder entries and reads item attributes through std::filesystem and Linux statx.
 * subFilesOf and subFoldersOf share entriesOf, which differ only in the kind of entry kept.
 * attributesOf turns one statx call into optional fields, converting timestamps with dateOf and
 * owner ids with accountName. Failures give an empty list or an absent result.
 */
#include "folder/LxIOItem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/FilePath.h"

namespace {

namespace fs = std::filesystem;

// The paths of the entries of one kind directly inside `folder`. Each entry's kind is read
// without following links, so a link never passes for the file or folder it points to; a
// failure at any point gives no list at all rather than a part of one.
std::vector<fs::path> entriesOf(const fs::path& folder, fs::file_type kind) {
    std::error_code error;
    if (platform::holdsNulByte(folder.native()) || !fs::is_directory(fs::status(folder, error)) ||
        error) {
        return {};
    }
    fs::directory_iterator entries(folder, error);
    std::vector<fs::path> found;
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path& path = entries->path();
        // Hidden entries are skipped by the leading "." of their name, before their kind is read.
        if (path.filename().native().starts_with('.')) {
            continue;
        }
        std::error_code kindError;
        // kindError is checked too, so an entry whose kind could not be read is left out rather
        // than listed.
        if (entries->symlink_status(kindError).type() == kind && !kindError) {
            found.push_back(path);
        }
    }
    // A failed increment ends the loop with error set, and whatever was already found is dropped.
    return error ? std::vector<fs::path>{} : found;
}

platform::Date dateOf(const struct statx_timestamp& time) {
    // Seconds plus nanoseconds over 1e9: tv_sec 5 and tv_nsec 250000000 give 5.25.
    return platform::Date::fromUnix(static_cast<double>(time.tv_sec) +
                                    static_cast<double>(time.tv_nsec) / 1e9);
}

std::optional<std::string> accountName(uid_t uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no limit, so 16384 bytes is the starting size then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // ERANGE means the buffer was too small; it doubles (16384, 32768, ...) until the entry fits.
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_name == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_name);
}

}  // namespace

namespace lxio {

std::vector<LxFile> subFilesOf(const fs::path& folder) {
    std::vector<LxFile> files;
    for (fs::path& path : entriesOf(folder, fs::file_type::regular)) {
        files.emplace_back(std::move(path));
    }
    return files;
}

std::vector<LxFolder> subFoldersOf(const fs::path& folder) {
    std::vector<LxFolder> folders;
    for (fs::path& path : entriesOf(folder, fs::file_type::directory)) {
        folders.emplace_back(std::move(path), false);
    }
    return folders;
}

std::optional<LxFileFolderItemAttributes> attributesOf(const fs::path& path) {
    struct statx about {};
    // AT_SYMLINK_NOFOLLOW makes statx describe a link itself; STATX_BTIME is only requested, and
    // the file system may not fill it.
    if (path.empty() || platform::holdsNulByte(path.native()) ||
        ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &about) != 0) {
        return std::nullopt;
    }
    LxFileFolderItemAttributes attributes;
    // Each field is set only when stx_mask shows statx filled it.
    if (about.stx_mask & STATX_MTIME) {
        attributes.modificationTime = dateOf(about.stx_mtime);
    }
    if (about.stx_mask & STATX_BTIME) {
        attributes.creationTime = dateOf(about.stx_btime);
    }
    if (about.stx_mask & STATX_SIZE) {
        attributes.fileSize = static_cast<std::int64_t>(about.stx_size);
    }
    if (about.stx_mask & STATX_UID) {
        attributes.owner = accountName(about.stx_uid);
    }
    return attributes;
}

}  // namespace lxio
