#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reading an archive's records and entries from its bytes, for the check that an archive holds
// what was packed, and for finding where it ends. minizip 1.1 reads only the 32-bit fields of a
// central record: an entry of 4 GiB or more, or one lying 4 GiB or more into the archive,
// records 0xFFFFFFFF there and its true value in the zip64 extended information, which minizip
// passes over, so it reads such entries short. These read both, and each entry's data straight
// from the archive file.
namespace zip_internal {

// Where an archive's end of central directory record lies, and its bytes.
struct EndRecordPlace {
    std::uint64_t offset = 0;
    std::string record;
    // Whether its comment length counts exactly the bytes after it, as in an archive as
    // written; the standard readers pass over bytes after the comment.
    bool endsTheFile = false;
};

// The end of central directory record of the file of `fileSize` bytes open for reading at
// `descriptor`, searched for where it may lie, in the last bytes that hold the record and the
// longest comment: the last one whose comment reaches exactly to the end of the file, else the
// last whole one. None when those bytes cannot be read or hold none.
std::optional<EndRecordPlace> endRecordOf(int descriptor, std::uint64_t fileSize);

// Where an archive's central directory lies and how many entries it holds, as its end records
// declare them.
struct CentralDirectory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entryCount = 0;
};

// The central directory of the archive of `fileSize` bytes open for reading at `descriptor`;
// none unless, as the standard readers ask: the end of central directory record is whole at
// the end of the file, its comment length counts exactly the bytes after it, a zip64 end record
// it leads to is whole before it, and the directory lies inside the file before the end records.
// As the format has it, the zip64 end record declares the directory only when a zip64 locator
// comes right before the end record; without one, the end record's fields are what they say,
// 65,535 entries for a count of 0xFFFF.
std::optional<CentralDirectory> centralDirectoryOf(int descriptor, std::uint64_t fileSize);

// An entry as its central record declares it, with the zip64 extended information applied.
struct DeclaredEntry {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;
    // Where the record ends in the archive, its name, extra field and comment included: where
    // the next one starts.
    std::uint64_t recordEnd = 0;
};

// The central record at `offset` of the archive open for reading at `descriptor`; none when
// there is no whole record there, or a field it marks as zip64 is missing from its extended
// information.
std::optional<DeclaredEntry> centralRecordAt(int descriptor, std::uint64_t offset);

// What an entry's data holds once inflated (or as stored).
struct EntryContent {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// Reads the stored or deflated, unencrypted entry's data from the archive at `descriptor`
// through its local header, and answers its size and CRC-32. None when the local header or the
// data cannot be read or do not end by `dataEnd` (where the central directory starts), or the
// deflated stream does not end exactly with the entry's compressed bytes or holds more than its
// declared size.
std::optional<EntryContent> readEntryContent(int descriptor, const DeclaredEntry& entry,
                                             std::uint64_t dataEnd);

}  // namespace zip_internal
