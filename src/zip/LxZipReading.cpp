// Unpacking an archive into a folder.
//
// The archive is untrusted: whatever its entries say, nothing is written outside the
// destination, nothing is left under an entry's name unless it was read whole and matched its
// CRC and size, and a hostile archive cannot fill the disk. The archive is admitted whole
// before anything is written (ArchiveAdmission); then each entry, in the archive's order,
// becomes a folder, or its bytes land in one EntrySink: a new file, or the caller's string.
// minizip does the format and the inflating; every one of its results is checked.
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

#include "LxLog/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FilePath.h"
#include "platform/foundation/FileSystemError.h"
#include "zip/LxZip.h"
#include "zip/internal/ArchiveAdmission.h"
#include "zip/internal/ArchiveEntries.h"
#include "zip/internal/EntryPaths.h"
#include "zip/internal/EntrySink.h"
#include "zip/internal/UnpackingFolder.h"
#include "zip/internal/WholeEntryInflating.h"

namespace {

namespace fs = std::filesystem;

using zip_internal::ArchiveEntry;
using zip_internal::EntryPath;
using zip_internal::failUnzip;
using zip_internal::kDeflated;
using zip_internal::kEncryptedFlag;
using zip_internal::kStored;
using zip_internal::refuseArchive;

void openEntry(unzFile archive, const ArchiveEntry& entry,
               const std::optional<std::string>& password) {
    if (entry.info.compression_method != kStored && entry.info.compression_method != kDeflated) {
        // minizip would hand out other methods' bytes raw, without a CRC check.
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": compression method " + std::to_string(entry.info.compression_method) +
                      " is not supported");
    }
    const bool asciiPassword =
        password && std::all_of(password->begin(), password->end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    int result = UNZ_OK;
    if ((entry.info.flag & kEncryptedFlag) == 0) {
        result = unzOpenCurrentFile(archive);
    } else if (asciiPassword) {
        result = unzOpenCurrentFilePassword(archive, password->c_str());
    } else {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": it is encrypted");
    }
    if (result != UNZ_OK) {
        failUnzip();
    }
}

// Streams the open current entry into `sink`, which is committed only once every byte is there
// and the CRC and size match. More than `limit` bytes refuse the archive as soon as they come.
void streamEntry(unzFile archive, zip_internal::OpenEntry& open, const ArchiveEntry& entry,
                 std::uint64_t limit, zip_internal::EntrySink& sink) {
    std::uint64_t written = 0;
    for (;;) {
        const std::span<char> room = sink.room();
        const int count =
            unzReadCurrentFile(archive, room.data(), static_cast<unsigned>(room.size()));
        if (count < 0) {
            failUnzip();
        }
        written += static_cast<std::uint64_t>(count);
        if (written > limit) {
            refuseArchive("The zip entry \"" + Log::escaped(entry.name) +
                          "\" inflates to more than " + std::to_string(limit) +
                          " bytes; the archive is not unpacked");
        }
        sink.took(static_cast<std::size_t>(count));
        if (count == 0) {
            break;
        }
    }
    if (open.close() != UNZ_OK || written != entry.info.uncompressed_size) {
        failUnzip();
    }
    sink.commit();
}

struct FolderPermissions {
    std::vector<std::string> parts;
    fs::path folder;
    mode_t permissions;
};

// Applied once everything is unpacked: a folder stored read-only would otherwise refuse the
// files inside it. Deepest first, so that a folder closed to its owner cannot stop its
// sub-folders from being set.
void applyFolderPermissions(const zip_internal::UnpackingFolder& destination,
                            std::vector<FolderPermissions> folders) {
    std::sort(folders.begin(), folders.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.parts.size() > rhs.parts.size(); });
    for (const FolderPermissions& entry : folders) {
        const std::vector<std::string_view> parts(entry.parts.begin(), entry.parts.end());
        const zip_internal::OwnedDescriptor folder = destination.folder(parts, false);
        if (!folder) {
            continue;  // not the folder this call made: a file or link took the name
        }
        if (::fchmod(folder.get(), entry.permissions) != 0) {
            zip_internal::printPermissionFailure(entry.folder,
                                                 std::generic_category().message(errno));
        }
    }
}

// What the entries of one call share.
struct Unpacking {
    unzFile archive;
    const zip_internal::UnpackingFolder& destination;
    const LxZip::UnzipOptions& options;
    // Each entry's own bound, in the archive's order.
    std::vector<std::optional<std::uint64_t>> entryLimits;
    std::vector<FolderPermissions> folderPermissions = {};

    // The folder of `parts` below the destination, made when missing; empty when it cannot be.
    // A symbolic link on the way, planted before or during the unpacking, could lead anywhere:
    // the archive is refused.
    zip_internal::OwnedDescriptor reach(const ArchiveEntry& entry,
                                        std::span<const std::string> parts) const {
        const std::vector<std::string_view> names(parts.begin(), parts.end());
        bool throughLink = false;
        zip_internal::OwnedDescriptor folder = destination.folder(names, true, &throughLink);
        if (throughLink) {
            refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                          "\": it would land outside the destination folder");
        }
        return folder;
    }

    // True when the folder is there afterwards. One that cannot be made is passed over; the
    // entries inside it fail in their turn.
    bool unpackFolder(const ArchiveEntry& entry, const EntryPath& place, const fs::path& target) {
        if (entry.info.uncompressed_size != 0) {
            failUnzip();
        }
        if (!reach(entry, place.parts)) {
            return false;
        }
        if (const std::optional<mode_t> permissions = entry.permissions()) {
            folderPermissions.push_back({place.parts, target, *permissions});
        }
        return true;
    }

    // True when the file was written; false when an existing one was left as it was, or the
    // caller keeps the entry's bytes instead.
    bool unpackFile(const ArchiveEntry& entry, std::size_t index, const EntryPath& place,
                    const fs::path& target) {
        const zip_internal::OwnedDescriptor folder =
            reach(entry, std::span(place.parts).first(place.parts.size() - 1));
        if (!folder) {
            failUnzip();
        }
        // A dangling link counts as taken too: it is never written through.
        struct stat taken {};
        if (!options.overwrite &&
            ::fstatat(folder.get(), place.parts.back().c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            return false;
        }
        if (index >= entryLimits.size()) {
            failUnzip();  // more entries than the admission counted
        }
        std::string* copy = options.keeping ? options.keeping(place.path) : nullptr;
        // The declared size was held against the entry's limit on admission; the whole-entry
        // road inflates exactly that size and no more.
        if (copy != nullptr && zip_internal::inflatesWhole(entry)) {
            zip_internal::keepWholeEntry(archive, entry, *copy);
            return false;
        }
        openEntry(archive, entry, options.password);
        zip_internal::OpenEntry open(archive);
        const std::uint64_t declared = entry.info.uncompressed_size;
        const std::uint64_t limit = std::min(declared, entryLimits[index].value_or(declared));
        try {
            if (copy != nullptr) {
                zip_internal::EntrySink sink(*copy, limit,
                                             options.condensing ? options.condensing(place.path)
                                                                : LxZip::KeptBytesCondenser());
                streamEntry(archive, open, entry, limit, sink);
                return false;
            }
            zip_internal::EntrySink sink(folder.get(), place.parts.back(), target,
                                         entry.permissions());
            streamEntry(archive, open, entry, limit, sink);
            return true;
        } catch (const platform::FileSystemError&) {
            failUnzip();
        }
    }
};

}  // namespace

void LxZip::unzipFile(const fs::path& zipFilePath, const fs::path& destination,
                      const UnzipOptions& options) {
    zip_internal::unzipFile(zipFilePath, destination,
                            zip_internal::UnpackingFolder::LinkAtItsPath::follow, options);
}

void zip_internal::unzipFile(const fs::path& zipFilePath, const fs::path& destination,
                             UnpackingFolder::LinkAtItsPath link,
                             const LxZip::UnzipOptions& options) {
    // A path holding a NUL byte names no file, so none exists there either.
    if (!platform::itemExists(zipFilePath)) {
        throw LxZipError::fileNotFound();
    }
    if (platform::holdsNulByte(destination.native())) {
        refuseArchive("Refusing to unpack into \"" + Log::escaped(destination.string()) +
                      "\": the path holds a NUL byte");
    }
    // Any item has a size; one that is not an archive fails when minizip opens it.
    struct stat attributes {};
    if (::stat(zipFilePath.c_str(), &attributes) != 0) {
        throw platform::FileSystemError::fromErrno("Could not read", zipFilePath);
    }
    const double total = static_cast<double>(attributes.st_size);

    ReadingArchive archive = openArchive(zipFilePath);
    std::vector<std::optional<std::uint64_t>> entryLimits =
        admittedEntryLimits(archive.get(), destination,
                            static_cast<std::uint64_t>(attributes.st_size), options.entrySizeLimit);
    if (unzGoToFirstFile(archive.get()) != UNZ_OK) {
        failUnzip();
    }

    const UnpackingFolder folder(destination, link);
    Unpacking unpacking{archive.get(), folder, options, std::move(entryLimits)};
    double position = 0;
    std::size_t index = 0;
    do {
        const ArchiveEntry entry = readCurrentEntry(archive.get());
        const EntryPath place = entryPathOf(entry);
        const fs::path target = platform::appendingPathComponent(destination, place.path);
        bool written = false;
        if (entry.isSymbolicLink()) {
            // A link planted by an archive could send later entries, or the caller, anywhere.
            Log::warning("Skipping the zip entry \"" + Log::escaped(entry.name) +
                         "\": it is a symbolic link");
        } else if (entry.isFolder) {
            written = unpacking.unpackFolder(entry, place, target);
        } else {
            written = unpacking.unpackFile(entry, index, place, target);
        }
        ++index;

        position += static_cast<double>(entry.info.compressed_size);
        if (options.progress) {
            options.progress(total > 0 ? std::min(position / total, 1.0) : 0.0);
        }
        if (written && options.fileOutput) {
            options.fileOutput(target);
        }
    } while (goToNextEntry(archive.get()));

    applyFolderPermissions(folder, std::move(unpacking.folderPermissions));
    if (options.progress) {
        options.progress(1.0);
    }
    closeArchive(std::move(archive));
}
