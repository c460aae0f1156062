#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>

namespace platform::http {

// The session's temporary copy of a download (mode 0600), removed when it goes. Made in the
// temporary folder and never in the current one: when that folder is missing, there is none.
class TemporaryFile {
public:
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    bool write(const char* bytes, std::size_t count) {
        return std::fwrite(bytes, 1, count, file_) == count;
    }

    // True when every byte reached the file.
    bool close();

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace platform::http
