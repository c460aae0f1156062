#include "zip/internal/ArchiveEntries.h"

#include <algorithm>
#include <vector>

#include "LxLog/Log.h"
#include "platform/foundation/UnicodeText.h"
#include "zip/LxZipError.h"
#include "zip/internal/ArchiveFileView.h"

namespace zip_internal {

namespace {

constexpr mode_t kFileTypeMask = 0170000;
constexpr mode_t kSymbolicLinkType = 0120000;

// The entries the archive declares: from its zip64 end record when it has one.
ZPOS64_T entryCount(unzFile archive) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        failUnzip();
    }
    return global.number_entry;
}

}  // namespace

void failUnzip() {
    throw LxZipError::unzipFail();
}

void refuseArchive(const std::string& reason, platform::CallSite site) {
    Log::warning(reason, site);
    failUnzip();
}

ReadingArchive openArchive(const std::filesystem::path& path) {
    zlib_filefunc64_def functions = endRecordBoundedFunctions();
    ReadingArchive archive(unzOpen2_64(path.c_str(), &functions));
    if (!archive || entryCount(archive.get()) == 0 || unzGoToFirstFile(archive.get()) != UNZ_OK) {
        failUnzip();
    }
    return archive;
}

void closeArchive(ReadingArchive archive) {
    if (unzClose(archive.release()) != UNZ_OK) {
        failUnzip();
    }
}

bool ArchiveEntry::isSymbolicLink() const {
    return (storedMode() & kFileTypeMask) == kSymbolicLinkType;
}

std::optional<mode_t> ArchiveEntry::permissions() const {
    const mode_t bits = storedMode() & 0777;
    return bits >= 0400 ? std::optional<mode_t>(bits) : std::nullopt;
}

ArchiveEntry readCurrentEntry(unzFile archive) {
    ArchiveEntry entry;
    if (unzGetCurrentFileInfo64(archive, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        failUnzip();
    }
    std::vector<char> nameBuffer(entry.info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, &entry.info, nameBuffer.data(),
                                static_cast<uLong>(nameBuffer.size()), nullptr, 0, nullptr,
                                0) != UNZ_OK) {
        failUnzip();
    }
    entry.rawName.assign(nameBuffer.data(), entry.info.size_filename);
    if (entry.rawName.empty()) {
        failUnzip();
    }
    entry.isFolder = entry.rawName.back() == '/' || entry.rawName.back() == '\\';
    entry.name = platform::repairedUTF8(entry.rawName);
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    return entry;
}

// minizip takes a count of 0xFFFF for "65,535 or more" and walks on past the last entry into
// the records after the directory; the count an archive declares is the number of its entries,
// so the walk ends there.
bool goToNextEntry(unzFile archive) {
    unz64_file_pos position{};
    if (unzGetFilePos64(archive, &position) != UNZ_OK) {
        failUnzip();
    }
    if (position.num_of_file + 1 >= entryCount(archive)) {
        return false;
    }
    if (unzGoToNextFile(archive) != UNZ_OK) {
        failUnzip();
    }
    return true;
}

}  // namespace zip_internal
