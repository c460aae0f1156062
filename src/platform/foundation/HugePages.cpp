#include "platform/foundation/HugePages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void preferHugePages(void* data, std::size_t size) noexcept {
    if (size > kMostHugePagedBytes) {
        return;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (first + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (first + size) / pageSize * pageSize;
    if (end > begin) {
        // Refused or unknown to this kernel: the memory stays in plain pages.
        static_cast<void>(::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
    }
}

}  // namespace platform
