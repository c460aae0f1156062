// Reading a written archive back: the one check an archive gets before it counts as saved.
#include <fcntl.h>
#include <optional>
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
    ReadingArchive archive = openArchive(zipFilePath);
    // minizip walks the central directory; each record and its entry's bytes are read from the
    // file itself, where sizes and places of 4 GiB or more are read whole.
    const OwnedDescriptor file(::open(zipFilePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        failUnzip();
    }
    std::vector<EntrySummary> entries;
    do {
        const std::optional<DeclaredEntry> entry =
            centralRecordAt(file.get(), unzGetOffset64(archive.get()));
        if (!entry || (entry->flags & kEncryptedFlag) != 0 ||
            (entry->method != kStored && entry->method != kDeflated)) {
            failUnzip();
        }
        const std::optional<EntryContent> content = readEntryContent(file.get(), *entry);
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
