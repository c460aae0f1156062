/*
 * Reads an entry's compressed bytes raw through minizip into one buffer, then inflates them with a
 * single libdeflate call into a string sized from the declared size. The caller's string receives
 * the bytes only after their length and CRC both match the entry. inflatesWhole chooses which
 * entries take this path.
 */
#include "zip/internal/WholeEntryInflating.h"

#include <algorithm>
#include <cstddef>
#include <libdeflate.h>
#include <memory>

#include "platform/foundation/MemoryPages.h"
#include "zip/LxZip.h"

namespace zip_internal {

namespace {

// How much of the compressed bytes is read per read.
constexpr std::size_t kReadStep = std::size_t{1} << 20;

struct DecompressorRelease {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

}  // namespace

bool inflatesWhole(const ArchiveEntry& entry) {
    // Integer division: with a compressed size c, an entry passes while its declared size is below
    // (c + 1) times kMostWholeInflation; a stored size of 0 lets through only entries declaring
    // fewer than that many bytes.
    return entry.info.compression_method == kDeflated && (entry.info.flag & kEncryptedFlag) == 0 &&
           entry.info.uncompressed_size / LxZip::kMostWholeInflation <= entry.info.compressed_size;
}

void keepWholeEntry(unzFile archive, const ArchiveEntry& entry, std::string& copy) {
    copy.clear();
    OpenEntry open(archive);
    // The last argument 1 asks minizip for the stored bytes as they are, without inflating them.
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK) {
        failUnzip();
    }
    const auto compressedSize = static_cast<std::size_t>(entry.info.compressed_size);
    const auto compressed = std::make_unique_for_overwrite<char[]>(compressedSize);
    std::size_t read = 0;
    while (read < compressedSize) {
        const int count = unzReadCurrentFile(
            archive, compressed.get() + read,
            static_cast<unsigned>(std::min<std::size_t>(compressedSize - read, kReadStep)));
        // Zero means the entry ended before its compressed size was read, so a short entry fails
        // here rather than looping.
        if (count <= 0) {
            failUnzip();
        }
        read += static_cast<std::size_t>(count);
    }
    // In raw reading minizip leaves the CRC unchecked; it is checked after inflating.
    if (open.close() != UNZ_OK) {
        failUnzip();
    }
    const std::unique_ptr<libdeflate_decompressor, DecompressorRelease> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) {
        failUnzip();
    }
    std::string kept;
    kept.reserve(static_cast<std::size_t>(entry.info.uncompressed_size));
    // The hint is given while the reserved bytes are untouched; the resize below writes zeros over
    // all of them.
    platform::preferHugePages(kept.data(), kept.capacity());
    kept.resize(static_cast<std::size_t>(entry.info.uncompressed_size));
    std::size_t inflated = 0;
    // With the inflated count requested, libdeflate reports success on output shorter than the
    // buffer and fails on output that does not fit, so the size check catches an entry holding
    // less than it declares, and the call catches one holding more.
    if (libdeflate_deflate_decompress(decompressor.get(), compressed.get(), compressedSize,
                                      kept.data(), kept.size(), &inflated) != LIBDEFLATE_SUCCESS ||
        inflated != kept.size() ||
        libdeflate_crc32(0, kept.data(), kept.size()) != entry.info.crc) {
        failUnzip();
    }
    // copy was emptied at the start and takes the bytes only here, so any failure above leaves it
    // empty.
    copy = std::move(kept);
}

}  // namespace zip_internal
