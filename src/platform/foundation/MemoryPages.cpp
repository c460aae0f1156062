#include "platform/foundation/MemoryPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Advises the kernel on the whole pages inside [data, data + size); refused or unknown to this
// kernel, the advice changes nothing.
void adviseWholePages(void* data, std::size_t size, int advice) noexcept {
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (first + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (first + size) / pageSize * pageSize;
    if (end > begin) {
        static_cast<void>(::madvise(reinterpret_cast<void*>(begin), end - begin, advice));
    }
}

}  // namespace

void preferHugePages(void* data, std::size_t size) noexcept {
    if (size <= kMostHugePagedBytes) {
        adviseWholePages(data, size, MADV_HUGEPAGE);
    }
}

void releaseWholePages(void* data, std::size_t size) noexcept {
    adviseWholePages(data, size, MADV_DONTNEED);
}

}  // namespace platform
