/*
 * Creates a private download file with mkstemp, wraps its descriptor in a stdio stream for
 * writing, and on destruction closes the stream and deletes the file.
 */
#include "platform/http/TemporaryFile.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/foundation/StandardFolders.h"

namespace platform::http {

TemporaryFile::TemporaryFile() {
    std::string pattern = (temporaryFolder() / "orbin-download-XXXXXX").native();
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        return;
    }
    file_ = ::fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        ::close(descriptor);
    }
    // Set even when fdopen failed, so the destructor still removes the file that mkstemp made.
    path_ = pattern;
}

TemporaryFile::~TemporaryFile() {
    close();
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
}

bool TemporaryFile::close() {
    if (file_ == nullptr) {
        return false;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

}  // namespace platform::http
