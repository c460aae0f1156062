// Reading a written archive back: the one check an archive gets before it counts as saved.
#include <cstdint>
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
    // Read as the standard readers read it, not through minizip: minizip takes an archive whose
    // end record lacks its last bytes, which they call no archive at all.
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
    // Each record and its entry's bytes are read from the file itself, where sizes and places
    // of 4 GiB or more are read whole. The records follow one another from the directory's
    // start to its end, exactly as many as declared.
    const std::uint64_t directoryEnd = directory->offset + directory->size;
    std::vector<EntrySummary> entries;
    for (std::uint64_t recordAt = directory->offset; recordAt < directoryEnd;) {
        const std::optional<DeclaredEntry> entry = centralRecordAt(file.get(), recordAt);
        if (!entry || entry->recordEnd > directoryEnd || (entry->flags & kEncryptedFlag) != 0 ||
            (entry->method != kStored && entry->method != kDeflated)) {
            failUnzip();
        }
        const std::optional<EntryContent> content =
            readEntryContent(file.get(), *entry, directory->offset);
        if (!content || content->size != entry->size || content->crc != entry->crc) {
            failUnzip();
        }
        entries.push_back({entry->name, content->size, content->crc});
        recordAt = entry->recordEnd;
    }
    // minizip opens no archive without entries, so no reader of ours would find any.
    if (entries.empty() || entries.size() != directory->entryCount) {
        failUnzip();
    }
    return entries;
}

void LxZip::copyArchive(const fs::path& from, const fs::path& to) {
    platform::copyFileAtomically(from, to, [](const fs::path& copy) { verifiedEntries(copy); });
}
