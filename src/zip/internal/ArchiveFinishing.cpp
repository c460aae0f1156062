#include "zip/internal/ArchiveFinishing.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "zip/internal/UnpackingFolder.h"
#include "zip/internal/ZipRecordBytes.h"

namespace zip_internal {

namespace {

// What minizip writes in its own zip64 end record: the format's version 4.5, the first with
// zip64.
constexpr std::uint16_t kZip64Version = 45;
constexpr std::uint64_t kZip64EndRecordRest = kZip64EndRecordSize - 12;

std::string endRecordAt(int descriptor, std::uint64_t offset) {
    std::string record(kEndRecordSize, '\0');
    if (::pread(descriptor, record.data(), record.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(record.size())) {
        fail();
    }
    return record;
}

void writeAt(int descriptor, std::string_view bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t written =
            ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            fail();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += static_cast<std::uint64_t>(written);
    }
}

// The zip64 end record, its locator and the end record, for a directory of `entryCount`
// entries, `directorySize` bytes from `directoryOffset`, whose end records start at `endAt`.
std::string zip64EndRecords(std::uint64_t entryCount, std::uint32_t directorySize,
                            std::uint32_t directoryOffset, std::uint64_t endAt) {
    std::string records;
    put32(records, kZip64EndRecordSignature);
    put64(records, kZip64EndRecordRest);
    put16(records, kZip64Version);  // made by
    put16(records, kZip64Version);  // needed to extract
    put32(records, 0);              // this disk
    put32(records, 0);              // the directory's disk
    put64(records, entryCount);     // on this disk
    put64(records, entryCount);
    put64(records, directorySize);
    put64(records, directoryOffset);

    put32(records, kZip64LocatorSignature);
    put32(records, 0);  // the zip64 end record's disk
    put64(records, endAt);
    put32(records, 1);  // disks

    put32(records, kEndRecordSignature);
    put16(records, 0);
    put16(records, 0);
    put16(records, kZip64CountMarker);
    put16(records, kZip64CountMarker);
    put32(records, directorySize);
    put32(records, directoryOffset);
    put16(records, 0);  // no comment
    return records;
}

}  // namespace

void finishArchive(Archive archive, const std::filesystem::path& path, std::uint64_t entryCount) {
    if (zipClose(archive.release(), nullptr) != ZIP_OK) {
        fail();
    }
    if (entryCount < kZip64CountMarker) {
        return;
    }
    const OwnedDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    struct stat attributes {};
    if (!file || ::fstat(file.get(), &attributes) != 0 ||
        static_cast<std::uint64_t>(attributes.st_size) < kEndRecordSize) {
        fail();
    }
    const std::uint64_t endAt = static_cast<std::uint64_t>(attributes.st_size) - kEndRecordSize;
    const std::string record = endRecordAt(file.get(), endAt);
    if (read32(record, 0) != kEndRecordSignature || read16(record, 10) != kZip64CountMarker ||
        read16(record, 20) != 0) {
        fail();
    }
    // minizip wrote zip64 end records of its own, with the whole count, for a directory this
    // far into the file.
    if (read32(record, 16) == kZip64Marker) {
        return;
    }
    writeAt(file.get(), zip64EndRecords(entryCount, read32(record, 12), read32(record, 16), endAt),
            endAt);
}

}  // namespace zip_internal
