#include "zip/internal/ArchiveEntries.h"

#include <algorithm>
#include <vector>

#include "LxLog/Log.h"
#include "platform/foundation/UnicodeText.h"
#include "zip/LxZipError.h"

namespace zip_internal {

namespace {

constexpr mode_t kFileTypeMask = 0170000;
constexpr mode_t kSymbolicLinkType = 0120000;

}  // namespace

void failUnzip() {
    throw LxZipError::unzipFail();
}

void refuseArchive(const std::string& reason, platform::CallSite site) {
    Log::warning(reason, site);
    failUnzip();
}

ReadingArchive openArchive(const std::filesystem::path& path) {
    ReadingArchive archive(unzOpen64(path.c_str()));
    if (!archive || unzGoToFirstFile(archive.get()) != UNZ_OK) {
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

bool goToNextEntry(unzFile archive) {
    const int result = unzGoToNextFile(archive);
    if (result == UNZ_END_OF_LIST_OF_FILE) {
        return false;
    }
    if (result != UNZ_OK) {
        failUnzip();
    }
    return true;
}

}  // namespace zip_internal
