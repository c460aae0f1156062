#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/foundation/FileSystemError.h"
#include "platform/foundation/internal/FileDescriptors.h"

namespace platform {
namespace {

// The most bytes of the target's name a temporary's name keeps: with the dot before them and
// ".<16 hex digits>.tmp" after, it is 86 bytes at most, so it fits in any folder that takes the
// target's own name, whatever its length (up to NAME_MAX, 255) and whatever the file system.
constexpr std::size_t kTargetNameBytesKept = 64;

// The first characters of `name` that fit in `bytes`: never a part of a UTF-8 sequence, which
// would make the name ill-formed text to every program that shows it.
std::string_view leadingCharacters(std::string_view name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return name;
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// A name beside the target that no other writer picks: a dot so it stays hidden, the start of
// the target's name so a person can tell whose it is, and random hex digits.
std::string temporaryNameFor(std::string_view name) {
    std::uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random) {
        random = static_cast<std::uint64_t>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string suffix;
    for (int shift = 60; shift >= 0; shift -= 4) {
        suffix += kHex[(random >> shift) & 0xF];
    }
    return "." + std::string(leadingCharacters(name, kTargetNameBytesKept)) + "." + suffix + ".tmp";
}

// Closes the descriptor however the copy ends.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (descriptor_ < 0) {
            throw FileSystemError::fromErrno("Could not read", path);
        }
    }
    ~ReadOnlyFile() { ::close(descriptor_); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

struct AtomicFileWriter::Names {
    int folder;
    std::filesystem::path name;
    std::filesystem::path temporaryName;
    std::filesystem::path path;
    std::filesystem::path temporaryPath;

    // Checked before the temporary's name is made from the path, which would keep a NUL too.
    static Names of(std::filesystem::path path) {
        internal::refuseNulByte("Could not write", path);
        std::filesystem::path temporary =
            path.parent_path() / temporaryNameFor(path.filename().string());
        return {AT_FDCWD, path, temporary, path, temporary};
    }

    static Names below(int folder, std::string_view name, std::filesystem::path shownPath) {
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
            throw FileSystemError("Could not write", shownPath,
                                  std::make_error_code(std::errc::invalid_argument));
        }
        std::string temporary = temporaryNameFor(name);
        std::filesystem::path temporaryPath = shownPath.parent_path() / temporary;
        return {folder, std::string(name), std::move(temporary), std::move(shownPath),
                std::move(temporaryPath)};
    }
};

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path)
    : AtomicFileWriter(Names::of(std::move(path))) {}

AtomicFileWriter::AtomicFileWriter(int folderDescriptor, std::string_view name,
                                   std::filesystem::path shownPath)
    : AtomicFileWriter(Names::below(folderDescriptor, name, std::move(shownPath))) {}

AtomicFileWriter::AtomicFileWriter(Names names)
    : folder_(names.folder),
      name_(std::move(names.name)),
      temporaryName_(std::move(names.temporaryName)),
      path_(std::move(names.path)),
      temporaryPath_(std::move(names.temporaryPath)),
      known_(temporaryPath_.c_str()) {
    // O_EXCL: the temporary is always a new file of ours, never something planted at its name.
    descriptor_ =
        ::openat(folder_, temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        throw FileSystemError::fromErrno("Could not write", path_);
    }
    // A replaced file keeps its mode: a private file must not come back readable by others, so
    // a mode that cannot be read or given fails the write rather than widening it.
    struct stat existing {};
    if (::fstatat(folder_, name_.c_str(), &existing, 0) != 0) {
        if (errno != ENOENT) {
            failInConstructor("Could not read");
        }
    } else if (S_ISREG(existing.st_mode) && ::fchmod(descriptor_, existing.st_mode & 07777) != 0) {
        failInConstructor("Could not set the permissions of");
    }
}

void AtomicFileWriter::failInConstructor(std::string_view operation) {
    const FileSystemError error = FileSystemError::fromErrno(operation, path_);
    ::close(descriptor_);
    descriptor_ = -1;
    ::unlinkat(folder_, temporaryName_.c_str(), 0);
    throw error;
}

AtomicFileWriter::~AtomicFileWriter() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    if (!committed_) {
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    }
}

void AtomicFileWriter::write(std::string_view bytes) {
    internal::writeAll(descriptor_, bytes, temporaryPath_);
}

void AtomicFileWriter::setPermissions(mode_t mode) {
    if (::fchmod(descriptor_, mode & 07777) != 0) {
        throw FileSystemError::fromErrno("Could not set the permissions of", path_);
    }
}

void AtomicFileWriter::commit(Durability durability) {
    if (durability == Durability::flushed && ::fsync(descriptor_) != 0) {
        throw FileSystemError::fromErrno("Could not write", temporaryPath_);
    }
    // Closing reports late write errors (some file systems only fail here).
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        throw FileSystemError::fromErrno("Could not write", temporaryPath_);
    }
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
        throw FileSystemError::fromErrno("Could not write", path_);
    }
    known_.forget();
    committed_ = true;
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

// In pieces: a combined package may be large, and it need not sit in memory twice.
void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::function<void(const std::filesystem::path& copy)>& checkCopy) {
    internal::refuseNulByte("Could not read", from);
    internal::refuseNulByte("Could not write", to);
    const ReadOnlyFile source(from);
    struct stat status {};
    if (::fstat(source.descriptor(), &status) != 0) {
        throw FileSystemError::fromErrno("Could not read", from);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileSystemError("Could not read", from,
                              std::make_error_code(std::errc::is_a_directory));
    }
    // Found out before the copy, not by the final rename after it.
    struct stat target {};
    if (::stat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        throw FileSystemError("Could not write", to,
                              std::make_error_code(std::errc::is_a_directory));
    }
    AtomicFileWriter writer(to);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t count = ::read(source.descriptor(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError::fromErrno("Could not read", from);
        }
        if (count == 0) {
            break;
        }
        writer.write(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    // Before the flush: the check reads what the writes left, and a write the disk refuses
    // later still fails the commit.
    if (checkCopy) {
        checkCopy(writer.temporaryPath());
    }
    writer.commit();
}

}  // namespace platform
