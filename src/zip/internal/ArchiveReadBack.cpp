/*
 * Reads a written zip archive back from its file descriptor with pread, for checking its entries
 * and finding where it ends. endRecordOf scans the file's last bytes for the end of central
 * directory record. centralDirectoryOf builds on it, following a zip64 locator when one sits right
 * before that record. centralRecordAt parses one central record at a time, and its recordEnd gives
 * the offset of the next. readEntryContent follows an entry's local header to its data and
 * recomputes its size and CRC-32. Every offset is checked against bounds found earlier, and a
 * malformed or unreadable record gives std::nullopt.
 */
#include "zip/internal/ArchiveReadBack.h"

#include <algorithm>
#include <cerrno>
#include <libdeflate.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#include "zip/internal/ZipRecordBytes.h"

namespace zip_internal {
namespace {

constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
// Fixed parts only: a central record's name, extra field and comment, and a local header's name
// and extra field, follow these bytes.
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kStored = 0;
// Largest read of entry data at once, and the largest inflate output buffer.
constexpr std::size_t kReadStep = std::size_t{1} << 20;

// Exactly `size` bytes at `offset`, or none.
std::optional<std::string> readAt(int descriptor, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t count = ::pread(descriptor, bytes.data() + filled, size - filled,
                                      static_cast<off_t>(offset + filled));
        // pread may fill less than asked, so the loop resumes at `offset + filled` until the
        // string is full.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A return of 0 is the file ending before `size` bytes; that and any error other than
        // EINTR give none, never a short string.
        if (count <= 0) {
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    return bytes;
}

// The zip64 extended information holds, in this order, the fields whose 32-bit places hold the
// marker, each in 64 bits.
bool applyZip64Fields(std::string_view extra, DeclaredEntry& entry,
                      std::uint32_t recordedCompressedSize, std::uint32_t recordedSize,
                      std::uint32_t recordedOffset) {
    // The flags come from the 32-bit values as recorded, passed in separately because `entry`'s
    // fields get overwritten below.
    const bool wantsSize = recordedSize == kZip64Marker;
    const bool wantsCompressedSize = recordedCompressedSize == kZip64Marker;
    const bool wantsOffset = recordedOffset == kZip64Marker;
    // With no field marked there is nothing to look up, so an extra field without a zip64 block is
    // fine.
    if (!wantsSize && !wantsCompressedSize && !wantsOffset) {
        return true;
    }
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = read16(extra, at);
        const std::size_t length = read16(extra, at + 2);
        // substr clamps `length` to what remains, so a block claiming more bytes than are left is
        // cut short; `take` then fails if the cut leaves too few.
        const std::string_view field = extra.substr(at + 4, length);
        // This may pass `extra.size()`, which ends the loop.
        at += 4 + length;
        if (id != kZip64ExtraId) {
            continue;
        }
        std::size_t next = 0;
        const auto take = [&](bool wanted, std::uint64_t& value) {
            if (!wanted) {
                return true;
            }
            if (next + 8 > field.size()) {
                return false;
            }
            value = read64(field, next);
            next += 8;
            return true;
        };
        // The format's order is size, then compressed size, then offset, each present only when
        // marked: with just the compressed size marked, it is read from the block's first 8 bytes.
        // Only the first zip64 block is used.
        return take(wantsSize, entry.size) && take(wantsCompressedSize, entry.compressedSize) &&
               take(wantsOffset, entry.localHeaderOffset);
    }
    // Some field is marked but no zip64 block holds it.
    return false;
}

// Ends the inflate state without freeing the z_stream, which lives on inflatedContent's stack.
struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// Feeds the entry's compressed bytes, in steps, to `take`; false when they cannot all be read
// or `take` refuses a step.
template <class Take>
bool forEachStep(int descriptor, std::uint64_t offset, std::uint64_t size, Take take) {
    // Sized to the entry when smaller than a step. A size of 0 runs no step, so `take` is never
    // called and the answer is true.
    std::vector<char> step(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadStep)));
    for (std::uint64_t done = 0; done < size;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadStep));
        const ssize_t got =
            ::pread(descriptor, step.data(), count, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // `last` is true only for the read that brings `done` to `size`; short reads make smaller
        // steps. A read of 0 means the file ended early.
        if (got <= 0 || !take(step.data(), static_cast<std::size_t>(got),
                              done + static_cast<std::uint64_t>(got) == size)) {
            return false;
        }
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::optional<EntryContent> storedContent(int descriptor, std::uint64_t dataStart,
                                          const DeclaredEntry& entry) {
    // For a stored entry the compressed bytes are the content, so the CRC is taken over them as
    // read and the size is their count.
    EntryContent content;
    std::uint32_t crc = 0;
    if (!forEachStep(descriptor, dataStart, entry.compressedSize,
                     [&](const char* bytes, std::size_t count, bool) {
                         crc = libdeflate_crc32(crc, bytes, count);
                         content.size += count;
                         return true;
                     })) {
        return std::nullopt;
    }
    content.crc = crc;
    return content;
}

std::optional<EntryContent> inflatedContent(int descriptor, std::uint64_t dataStart,
                                            const DeclaredEntry& entry) {
    z_stream stream{};
    // Negative window bits: raw deflate with no zlib header or trailer, as zip entries hold it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    // Calls inflateEnd on every return path below.
    const std::unique_ptr<z_stream, InflateEnd> ending(&stream);
    // No larger than the entry: an archive of many small files would clear a whole step for
    // each of them.
    std::vector<unsigned char> output(
        static_cast<std::size_t>(std::clamp<std::uint64_t>(entry.size, 1, kReadStep)));
    EntryContent content;
    bool ended = false;
    const bool read =
        forEachStep(descriptor, dataStart, entry.compressedSize,
                    [&](const char* bytes, std::size_t count, bool last) {
                        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
                        stream.avail_in = static_cast<uInt>(count);
                        // The output buffer is reused on each pass, with the CRC and size updated
                        // from what each pass made. At the last step the loop continues with no
                        // input left, so output still held inside zlib is drained.
                        while (!ended && (stream.avail_in > 0 || last)) {
                            stream.next_out = output.data();
                            stream.avail_out = static_cast<uInt>(output.size());
                            const int result = inflate(&stream, Z_NO_FLUSH);
                            // Z_BUF_ERROR, which inflate gives when it can make no progress (such
                            // as a stream cut short at the last step), fails the read too.
                            if (result != Z_OK && result != Z_STREAM_END) {
                                return false;
                            }
                            const std::size_t made = output.size() - stream.avail_out;
                            content.size += made;
                            content.crc = libdeflate_crc32(content.crc, output.data(), made);
                            // Stops at once on output past the declared size, so a stream
                            // inflating far beyond it is not read out: declared 10 bytes, 11 made,
                            // none.
                            if (content.size > entry.size) {
                                return false;
                            }
                            ended = result == Z_STREAM_END;
                            if (made == 0 && !ended && stream.avail_in == 0) {
                                break;  // the last bytes are in, and the stream wants more
                            }
                        }
                        // Bytes after the stream's end belong to no entry.
                        return !ended || (last && stream.avail_in == 0);
                    });
    // All compressed bytes went in but the stream never ended: it is cut short.
    if (!read || !ended) {
        return std::nullopt;
    }
    return content;
}

// The end of central directory record in `tail`, the file's last bytes, with its offset in
// `tail`: the last place holding its signature whose comment length reaches exactly to the end,
// else the last place holding it with a whole record after it.
std::optional<EndRecordPlace> endRecordIn(std::string_view tail) {
    std::optional<EndRecordPlace> lastWhole;
    // The post-decrement makes the first `recordEnd` equal to `tail.size()`, so `record` runs from
    // `tail.size() - kEndRecordSize` down to 0, from the end backwards. A tail shorter than one
    // record runs no pass.
    for (std::size_t recordEnd = tail.size() + 1; recordEnd-- > kEndRecordSize;) {
        const std::size_t record = recordEnd - kEndRecordSize;
        if (read32(tail, record) != kEndRecordSignature) {
            continue;
        }
        EndRecordPlace place{record, std::string(tail.substr(record, kEndRecordSize)),
                             recordEnd + read16(tail, record + 20) == tail.size()};
        if (place.endsTheFile) {
            return place;
        }
        // Scanning backwards, the first whole record seen is the last one in the file.
        if (!lastWhole) {
            lastWhole = std::move(place);
        }
    }
    return lastWhole;
}

// The directory a zip64 end record declares, given the locator before the end record at
// `endRecord`; none when the locator or the record it points to is not whole and in place.
std::optional<CentralDirectory> zip64Directory(int descriptor, std::uint64_t endRecord,
                                               std::string_view locator) {
    // The locator's offset 8 holds where the zip64 end record starts.
    const std::uint64_t recordAt = read64(locator, 8);
    // The whole zip64 end record must lie before the locator. The caller has checked that
    // `endRecord` is at least both sizes, so this subtraction cannot wrap.
    if (recordAt > endRecord - kZip64LocatorSize - kZip64EndRecordSize) {
        return std::nullopt;
    }
    const std::optional<std::string> record = readAt(descriptor, recordAt, kZip64EndRecordSize);
    if (!record || read32(*record, 0) != kZip64EndRecordSignature) {
        return std::nullopt;
    }
    // From the zip64 end record: directory offset at 48, size at 40, total entry count at 32.
    const CentralDirectory directory{read64(*record, 48), read64(*record, 40), read64(*record, 32)};
    // The directory must end by the zip64 end record. This is written as a subtraction so that
    // `offset + size` cannot overflow.
    if (directory.offset > recordAt || directory.size > recordAt - directory.offset) {
        return std::nullopt;
    }
    return directory;
}

}  // namespace

std::optional<EndRecordPlace> endRecordOf(int descriptor, std::uint64_t fileSize) {
    const auto tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, kEndRecordSize + kLongestComment));
    // The tail is the last `kEndRecordSize + kLongestComment` bytes, or the whole file when it is
    // smaller.
    const std::uint64_t tailAt = fileSize - tailSize;
    const std::optional<std::string> tail = readAt(descriptor, tailAt, tailSize);
    if (!tail) {
        return std::nullopt;
    }
    std::optional<EndRecordPlace> found = endRecordIn(*tail);
    if (found) {
        // The offset comes from endRecordIn relative to the tail, and becomes one in the file
        // here.
        found->offset += tailAt;
    }
    return found;
}

std::optional<CentralDirectory> centralDirectoryOf(int descriptor, std::uint64_t fileSize) {
    const std::optional<EndRecordPlace> end = endRecordOf(descriptor, fileSize);
    // A record found only as "the last whole one", with bytes after its comment, is not accepted
    // here.
    if (!end || !end->endsTheFile) {
        return std::nullopt;
    }
    // A zip64 locator right before the end record says where the whole sizes are.
    if (end->offset >= kZip64LocatorSize + kZip64EndRecordSize) {
        const std::optional<std::string> locator =
            readAt(descriptor, end->offset - kZip64LocatorSize, kZip64LocatorSize);
        if (locator && read32(*locator, 0) == kZip64LocatorSignature) {
            // Once a locator is seen its answer is final: a bad zip64 end record gives none, with
            // no fallback to the 32-bit fields.
            return zip64Directory(descriptor, end->offset, *locator);
        }
    }
    // From the end record: directory offset at 16, size at 12, total entry count at 10 (16 bits).
    const CentralDirectory directory{read32(end->record, 16), read32(end->record, 12),
                                     read16(end->record, 10)};
    if (directory.offset > end->offset || directory.size > end->offset - directory.offset) {
        return std::nullopt;
    }
    return directory;
}

std::optional<DeclaredEntry> centralRecordAt(int descriptor, std::uint64_t offset) {
    const std::optional<std::string> fixed = readAt(descriptor, offset, kCentralRecordSize);
    if (!fixed || read32(*fixed, 0) != kCentralRecordSignature) {
        return std::nullopt;
    }
    // Name length at 28, extra length at 30, comment length at 32.
    const std::size_t nameLength = read16(*fixed, 28);
    const std::size_t extraLength = read16(*fixed, 30);
    // The name and extra field are read together. The comment is never read, only counted into
    // `recordEnd`.
    const std::optional<std::string> variable =
        readAt(descriptor, offset + kCentralRecordSize, nameLength + extraLength);
    if (!variable) {
        return std::nullopt;
    }
    DeclaredEntry entry;
    entry.flags = read16(*fixed, 8);
    entry.method = read16(*fixed, 10);
    entry.crc = read32(*fixed, 16);
    // The 32-bit values first; those holding the zip64 marker are replaced by applyZip64Fields.
    entry.compressedSize = read32(*fixed, 20);
    entry.size = read32(*fixed, 24);
    entry.localHeaderOffset = read32(*fixed, 42);
    entry.name = variable->substr(0, nameLength);
    entry.recordEnd = offset + kCentralRecordSize + nameLength + extraLength + read16(*fixed, 32);
    if (!applyZip64Fields(std::string_view(*variable).substr(nameLength), entry, read32(*fixed, 20),
                          read32(*fixed, 24), read32(*fixed, 42))) {
        return std::nullopt;
    }
    return entry;
}

std::optional<EntryContent> readEntryContent(int descriptor, const DeclaredEntry& entry,
                                             std::uint64_t dataEnd) {
    // The fixed local header must fit before `dataEnd`. The comparisons avoid forming
    // `localHeaderOffset + kLocalHeaderSize`, which could overflow.
    if (entry.localHeaderOffset > dataEnd || dataEnd - entry.localHeaderOffset < kLocalHeaderSize) {
        return std::nullopt;
    }
    const std::optional<std::string> header =
        readAt(descriptor, entry.localHeaderOffset, kLocalHeaderSize);
    if (!header || read32(*header, 0) != kLocalHeaderSignature) {
        return std::nullopt;
    }
    // The local header's own name and extra lengths (at 26 and 28) place the data. They can differ
    // from the central record's.
    const std::uint64_t dataStart =
        entry.localHeaderOffset + kLocalHeaderSize + read16(*header, 26) + read16(*header, 28);
    // The compressed bytes must end by `dataEnd`, the start of the central directory.
    if (dataStart > dataEnd || entry.compressedSize > dataEnd - dataStart) {
        return std::nullopt;
    }
    // Any method other than stored is read as deflate.
    return entry.method == kStored ? storedContent(descriptor, dataStart, entry)
                                   : inflatedContent(descriptor, dataStart, entry);
}

}  // namespace zip_internal
