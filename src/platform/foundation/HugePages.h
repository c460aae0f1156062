#pragma once

#include <cstddef>

namespace platform {

// Asks the kernel to back the memory of [data, data + size) with huge pages where it can: a
// buffer of many megabytes filled at once then takes a page fault every 2 MiB instead of every
// 4 KiB, which costs a large document's unpacking more than the unpacking itself. Only a hint:
// where the kernel does not take it, or for the pages the range covers only in part, nothing
// changes.
void preferHugePages(void* data, std::size_t size) noexcept;

}  // namespace platform
