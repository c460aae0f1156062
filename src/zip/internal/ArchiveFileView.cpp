/*
 * Gives minizip a table of file functions that read an archive as if the file ended right after
 * the end record that endRecordOf() finds. openViewed opens the file read-only, locates that
 * record and allocates a ViewedFile holding the stream, the seen end and its own position. The
 * read, seek and tell functions work on that position and clamp it to the seen end; closeViewed
 * closes the stream and frees the ViewedFile.
 */
#include "zip/internal/ArchiveFileView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

#include "zip/internal/ArchiveReadBack.h"
#include "zip/internal/ZipRecordBytes.h"

namespace zip_internal {

namespace {

// A buffered stream, as minizip's own functions read through: minizip reads a central record
// a few bytes at a time.
struct ViewedFile {
    std::FILE* file;
    // Where the file is seen to end: right after its end record.
    std::uint64_t end;
    std::uint64_t position = 0;
};

ViewedFile& viewed(voidpf stream) {
    return *static_cast<ViewedFile*>(stream);
}

voidpf openViewed(voidpf, const void* path, int mode) {
    // Any mode that asks to write or create gets null, so minizip's open fails.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    std::FILE* const file = std::fopen(static_cast<const char*>(path), "rbe");
    if (file == nullptr) {
        return nullptr;
    }
    struct stat attributes {};
    const std::optional<EndRecordPlace> end =
        ::fstat(::fileno(file), &attributes) == 0
            ? endRecordOf(::fileno(file), static_cast<std::uint64_t>(attributes.st_size))
            : std::nullopt;
    // The seen end is the record's offset plus its size; a failed fstat, no record found or a
    // failed allocation closes the stream and yields null.
    auto* const opened =
        end ? new (std::nothrow) ViewedFile{file, end->offset + kEndRecordSize} : nullptr;
    if (opened == nullptr) {
        std::fclose(file);
    }
    return opened;
}

uLong readViewed(voidpf, voidpf stream, void* buffer, uLong size) {
    ViewedFile& file = viewed(stream);
    if (file.position >= file.end) {
        return 0;
    }
    // Example: with end 1000 and position 990, a request for 64 bytes reads 10; at position 1000
    // or past it, reads return 0 as at end of file.
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, file.end - file.position));
    const std::size_t read = std::fread(buffer, 1, wanted, file.file);
    file.position += read;
    return static_cast<uLong>(read);
}

// Reports no byte written for every write.
uLong writeViewed(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T tellViewed(voidpf, voidpf stream) {
    return viewed(stream).position;
}

long seekViewed(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    ViewedFile& file = viewed(stream);
    std::uint64_t target = offset;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
        target += file.position;
    } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
        // Measured from the seen end, so minizip's backward search for the end record starts at
        // that record.
        target += file.end;
    } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
        return -1;
    }
    // Position changes only after fseeko succeeds; a target too large for off_t fails without
    // touching it.
    if (target > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::fseeko(file.file, static_cast<off_t>(target), SEEK_SET) != 0) {
        return -1;
    }
    file.position = target;
    return 0;
}

int closeViewed(voidpf, voidpf stream) {
    // Frees the ViewedFile from openViewed.
    const ViewedFile* const file = &viewed(stream);
    const int result = std::fclose(file->file);
    delete file;
    return result;
}

int errorViewed(voidpf, voidpf stream) {
    return std::ferror(viewed(stream).file);
}

}  // namespace

zlib_filefunc64_def endRecordBoundedFunctions() {
    return {openViewed, readViewed,  writeViewed, tellViewed,
            seekViewed, closeViewed, errorViewed, nullptr};
}

}  // namespace zip_internal
