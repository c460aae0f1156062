#pragma once

#include <filesystem>
#include <memory>
#include <type_traits>
#include <zip.h>

#include "LxLog/Log.h"
#include "platform/foundation/FilePath.h"
#include "zip/LxZipError.h"

// What the archive writers share: the handle of an archive being written and how they fail.
namespace zip_internal {

// deflate's memory level for every entry written (zlib's default).
inline constexpr int kDeflateMemoryLevel = 8;

struct ArchiveCloser {
    void operator()(std::remove_pointer_t<zipFile>* archive) const { zipClose(archive, nullptr); }
};

// An archive open for writing; closed when the handle goes, also on a failure's way out. A
// writer that finishes closes it itself (release, then zipClose) to see the result.
using Archive = std::unique_ptr<std::remove_pointer_t<zipFile>, ArchiveCloser>;

// Any failure of the zip library while writing.
[[noreturn]] inline void fail() {
    throw LxZipError::zipFail();
}

// A path holding a NUL byte names no file (platform::holdsNulByte): refused before anything is
// asked of the system, since the system would read and write at the part before the NUL.
inline void refuseNulByte(const std::filesystem::path& path) {
    if (platform::holdsNulByte(path.native())) {
        Log::warning("Refusing to pack with \"" + Log::escaped(path.string()) +
                     "\": the path holds a NUL byte");
        fail();
    }
}

}  // namespace zip_internal
