#pragma once

#include <cstddef>

namespace platform {

// Asks the kernel to back the memory of [data, data + size) with huge pages where it can: a
// buffer of tens of megabytes filled at once then takes a page fault every 2 MiB instead of
// every 4 KiB, which costs a large document's unpacking more than the unpacking itself. Only a
// hint: where the kernel does not take it, or for the pages the range covers only in part,
// nothing changes.
//
// A range longer than kMostHugePagedBytes is left as it is: that many huge pages are seldom free
// at once, and the kernel then compacts memory on the faults to make them, which stalls them
// far longer than small pages cost (a 765 MB document unpacked 1 s slower).
void preferHugePages(void* data, std::size_t size) noexcept;

inline constexpr std::size_t kMostHugePagedBytes = std::size_t{256} << 20;

// Gives the memory of the whole pages inside [data, data + size) back to the system, while the
// range stays the caller's: a large buffer read once lets go of what has been read. The bytes of
// those pages are lost (they read as zeros) and take memory again only when touched; the bytes
// of the pages the range covers only in part stay. For memory the caller owns, a block of its
// allocation (no allocator keeps anything inside a block it handed out); where the kernel
// refuses, nothing changes.
void releaseWholePages(void* data, std::size_t size) noexcept;

}  // namespace platform
