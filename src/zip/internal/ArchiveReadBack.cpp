#include "zip/internal/ArchiveReadBack.h"

#include <algorithm>
#include <cerrno>
#include <libdeflate.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace zip_internal {
namespace {

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kLongestComment = 0xFFFF;
constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr std::uint16_t kStored = 0;
constexpr std::size_t kReadStep = std::size_t{1} << 20;

std::uint16_t read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(read16(bytes, at)) |
           static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

std::uint64_t read64(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint64_t>(read32(bytes, at)) |
           static_cast<std::uint64_t>(read32(bytes, at + 4)) << 32;
}

// Exactly `size` bytes at `offset`, or none.
std::optional<std::string> readAt(int descriptor, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t count = ::pread(descriptor, bytes.data() + filled, size - filled,
                                      static_cast<off_t>(offset + filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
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
    const bool wantsSize = recordedSize == kZip64Marker;
    const bool wantsCompressedSize = recordedCompressedSize == kZip64Marker;
    const bool wantsOffset = recordedOffset == kZip64Marker;
    if (!wantsSize && !wantsCompressedSize && !wantsOffset) {
        return true;
    }
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = read16(extra, at);
        const std::size_t length = read16(extra, at + 2);
        const std::string_view field = extra.substr(at + 4, length);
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
        return take(wantsSize, entry.size) && take(wantsCompressedSize, entry.compressedSize) &&
               take(wantsOffset, entry.localHeaderOffset);
    }
    return false;
}

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// Feeds the entry's compressed bytes, in steps, to `take`; false when they cannot all be read
// or `take` refuses a step.
template <class Take>
bool forEachStep(int descriptor, std::uint64_t offset, std::uint64_t size, Take take) {
    std::vector<char> step(static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadStep)));
    for (std::uint64_t done = 0; done < size;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadStep));
        const ssize_t got =
            ::pread(descriptor, step.data(), count, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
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
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<z_stream, InflateEnd> ending(&stream);
    std::vector<unsigned char> output(kReadStep);
    EntryContent content;
    bool ended = false;
    const bool read =
        forEachStep(descriptor, dataStart, entry.compressedSize,
                    [&](const char* bytes, std::size_t count, bool last) {
                        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
                        stream.avail_in = static_cast<uInt>(count);
                        while (!ended && (stream.avail_in > 0 || last)) {
                            stream.next_out = output.data();
                            stream.avail_out = static_cast<uInt>(output.size());
                            const int result = inflate(&stream, Z_NO_FLUSH);
                            if (result != Z_OK && result != Z_STREAM_END) {
                                return false;
                            }
                            const std::size_t made = output.size() - stream.avail_out;
                            content.size += made;
                            content.crc = libdeflate_crc32(content.crc, output.data(), made);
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
    if (!read || !ended) {
        return std::nullopt;
    }
    return content;
}

// Where the end of central directory record starts: the last place in `tail`, the file's last
// bytes, that holds its signature and whose comment length reaches exactly to the end.
std::optional<std::size_t> endRecordIn(std::string_view tail) {
    if (tail.size() < kEndRecordSize) {
        return std::nullopt;
    }
    for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
        if (read32(tail, at) == kEndRecordSignature &&
            at + kEndRecordSize + read16(tail, at + 20) == tail.size()) {
            return at;
        }
    }
    return std::nullopt;
}

// The directory a zip64 end record declares, given the locator before the end record at
// `endRecord`; none when the locator or the record it points to is not whole and in place.
std::optional<CentralDirectory> zip64Directory(int descriptor, std::uint64_t endRecord,
                                               std::string_view locator) {
    const std::uint64_t recordAt = read64(locator, 8);
    if (recordAt > endRecord - kZip64LocatorSize - kZip64EndRecordSize) {
        return std::nullopt;
    }
    const std::optional<std::string> record = readAt(descriptor, recordAt, kZip64EndRecordSize);
    if (!record || read32(*record, 0) != kZip64EndRecordSignature) {
        return std::nullopt;
    }
    const CentralDirectory directory{read64(*record, 48), read64(*record, 40)};
    if (directory.offset > recordAt || directory.size > recordAt - directory.offset) {
        return std::nullopt;
    }
    return directory;
}

}  // namespace

std::optional<CentralDirectory> centralDirectoryOf(int descriptor, std::uint64_t fileSize) {
    const auto tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize, kEndRecordSize + kLongestComment));
    const std::uint64_t tailAt = fileSize - tailSize;
    const std::optional<std::string> tail = readAt(descriptor, tailAt, tailSize);
    if (!tail) {
        return std::nullopt;
    }
    const std::optional<std::size_t> found = endRecordIn(*tail);
    if (!found) {
        return std::nullopt;
    }
    const std::uint64_t endRecord = tailAt + *found;
    // A zip64 locator right before the end record says where the whole sizes are.
    if (endRecord >= kZip64LocatorSize + kZip64EndRecordSize) {
        const std::optional<std::string> locator =
            readAt(descriptor, endRecord - kZip64LocatorSize, kZip64LocatorSize);
        if (locator && read32(*locator, 0) == kZip64LocatorSignature) {
            return zip64Directory(descriptor, endRecord, *locator);
        }
    }
    const std::string_view record = std::string_view(*tail).substr(*found);
    const CentralDirectory directory{read32(record, 16), read32(record, 12)};
    if (directory.offset > endRecord || directory.size > endRecord - directory.offset) {
        return std::nullopt;
    }
    return directory;
}

std::optional<DeclaredEntry> centralRecordAt(int descriptor, std::uint64_t offset) {
    const std::optional<std::string> fixed = readAt(descriptor, offset, kCentralRecordSize);
    if (!fixed || read32(*fixed, 0) != kCentralRecordSignature) {
        return std::nullopt;
    }
    const std::size_t nameLength = read16(*fixed, 28);
    const std::size_t extraLength = read16(*fixed, 30);
    const std::optional<std::string> variable =
        readAt(descriptor, offset + kCentralRecordSize, nameLength + extraLength);
    if (!variable) {
        return std::nullopt;
    }
    DeclaredEntry entry;
    entry.flags = read16(*fixed, 8);
    entry.method = read16(*fixed, 10);
    entry.crc = read32(*fixed, 16);
    entry.compressedSize = read32(*fixed, 20);
    entry.size = read32(*fixed, 24);
    entry.localHeaderOffset = read32(*fixed, 42);
    entry.name = variable->substr(0, nameLength);
    if (!applyZip64Fields(std::string_view(*variable).substr(nameLength), entry, read32(*fixed, 20),
                          read32(*fixed, 24), read32(*fixed, 42))) {
        return std::nullopt;
    }
    return entry;
}

std::optional<EntryContent> readEntryContent(int descriptor, const DeclaredEntry& entry,
                                             std::uint64_t dataEnd) {
    if (entry.localHeaderOffset > dataEnd || dataEnd - entry.localHeaderOffset < kLocalHeaderSize) {
        return std::nullopt;
    }
    const std::optional<std::string> header =
        readAt(descriptor, entry.localHeaderOffset, kLocalHeaderSize);
    if (!header || read32(*header, 0) != kLocalHeaderSignature) {
        return std::nullopt;
    }
    const std::uint64_t dataStart =
        entry.localHeaderOffset + kLocalHeaderSize + read16(*header, 26) + read16(*header, 28);
    if (dataStart > dataEnd || entry.compressedSize > dataEnd - dataStart) {
        return std::nullopt;
    }
    return entry.method == kStored ? storedContent(descriptor, dataStart, entry)
                                   : inflatedContent(descriptor, dataStart, entry);
}

}  // namespace zip_internal
