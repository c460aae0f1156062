// Reading a written archive back: the one check an archive gets before it counts as saved.
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FilePath.h"
#include "zip/LxZip.h"
#include "zip/internal/ArchiveEntries.h"
#include "zip/internal/ArchiveReadBack.h"
#include "zip/internal/UnpackingFolder.h"

namespace fs = std::filesystem;

std::vector<LxZip::EntrySummary> LxZip::verifiedEntries(const fs::path& zipFilePath) {
    using namespace zip_internal;
    if (platform::holdsNulByte(zipFilePath.native())) {
        failUnzip();
    }
    // The end records are checked as the standard readers check them: minizip takes an archive
    // whose end record lacks its last bytes, which they call no archive at all.
    const OwnedDescriptor file(::open(zipFilePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat attributes {};
    if (!file || ::fstat(file.get(), &attributes) != 0) {
        failUnzip();
    }
    const std::optional<CentralDirectory> directory =
        centralDirectoryOf(file.get(), static_cast<std::uint64_t>(attributes.st_size));
    if (!directory) {
        failUnzip();
    }
    // minizip walks the central directory; each record and its entry's bytes are read from the
    // file itself, where sizes and places of 4 GiB or more are read whole.
    ReadingArchive archive = openArchive(zipFilePath);
    std::vector<EntrySummary> entries;
    do {
        const std::uint64_t recordAt = unzGetOffset64(archive.get());
        const std::optional<DeclaredEntry> entry =
            recordAt >= directory->offset && recordAt - directory->offset < directory->size
                ? centralRecordAt(file.get(), recordAt)
                : std::nullopt;
        if (!entry || (entry->flags & kEncryptedFlag) != 0 ||
            (entry->method != kStored && entry->method != kDeflated)) {
            failUnzip();
        }
        const std::optional<EntryContent> content =
            readEntryContent(file.get(), *entry, directory->offset);
        if (!content || content->size != entry->size || content->crc != entry->crc) {
            failUnzip();
        }
        entries.push_back({entry->name, content->size, content->crc});
    } while (goToNextEntry(archive.get()));
    closeArchive(std::move(archive));
    return entries;
}

void LxZip::copyArchive(const fs::path& from, const fs::path& to) {
    platform::copyFileAtomically(from, to, [](const fs::path& copy) { verifiedEntries(copy); });
}
