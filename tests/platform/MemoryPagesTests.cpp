#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/MemoryPages.h"

namespace {

// Whether each page of [first, first + pages * page size) is in memory.
std::vector<bool> residentPages(const char* first, std::size_t pages) {
    const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> states(pages);
    EXPECT_EQ(::mincore(const_cast<char*>(first), pages * pageSize, states.data()), 0);
    std::vector<bool> resident;
    for (const unsigned char state : states) {
        resident.push_back((state & 1) != 0);
    }
    return resident;
}

// A range from the middle of page 1 to the middle of page 9 of a buffer: pages 2 to 8 go, and
// read as zeros; the pages it covers in part, and the rest, keep their bytes and their memory.
TEST(MemoryPages, ReleasingGivesBackOnlyTheWholePagesInside) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t kPages = 12;
    std::string buffer((kPages + 1) * page, 'x');
    const std::size_t offset =
        (page - reinterpret_cast<std::uintptr_t>(buffer.data()) % page) % page;
    char* const first = buffer.data() + offset;
    ASSERT_EQ(residentPages(first, kPages), std::vector<bool>(kPages, true));

    platform::releaseWholePages(first + page + page / 2, 8 * page);

    std::vector<bool> expected(kPages, true);
    for (std::size_t index = 2; index <= 8; ++index) {
        expected[index] = false;
    }
    EXPECT_EQ(residentPages(first, kPages), expected);
    for (std::size_t at = 0; at < kPages * page; at += page / 4) {
        const bool released = at >= 2 * page && at < 9 * page;
        EXPECT_EQ(first[at], released ? '\0' : 'x') << at;
    }
}

}  // namespace
