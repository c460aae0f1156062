#pragma once

#include <cstddef>
#include <cstdio>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

// The programs' allocator, which keeps freed memory spare; the sanitizer builds, which bring
// allocators of their own and reserve more address space than any limit leaves, have none of
// this.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <mimalloc.h>

// Limits on the address space of a process, for a forked child that is to run short of memory
// as a machine does: see child_process::run.
//
// Example:
//   child_process::run({}, [&] {
//       if (!address_space::limitTo(address_space::inUse() + (64 << 20))) {
//           return std::string("could not limit the address space");
//       }
//       ...
//   });
namespace address_space {

// The address space the process holds now, in bytes.
inline rlim_t inUse() {
    unsigned long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        static_cast<void>(std::fscanf(statm, "%lu", &pages));
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// What the process holds once the allocator has given back the memory it keeps spare: what is
// left to a limit above it is then what the work under test can have.
inline rlim_t inUseWithoutSpare() {
    mi_collect(true);
    return inUse();
}

inline bool limitTo(rlim_t bytes) {
    const struct rlimit limit = {bytes, bytes};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// All the memory the process can still have but `left` bytes, taken while one of these lives:
// what comes after it runs out of memory as on a machine that has none to spare, however the
// allocator keeps what it holds. Blocks are taken from 64 MiB down to 64 bytes, until even the
// smallest is refused; `left` was taken first, in blocks of 64 KiB, and is given back at the
// end, so that it lies where any request can have it. Needs a limit (limitTo) to stop at.
//
// Example:
//   const address_space::TakenMemory taken(1 << 20);
//   save();   // in about 1 MiB
class TakenMemory {
public:
    explicit TakenMemory(std::size_t left) {
        Block* kept = nullptr;
        for (std::size_t bytes = 0; bytes < left; bytes += kLeftBlock) {
            kept = taken(kLeftBlock, kept);
        }
        for (std::size_t size = kLargestBlock; size >= kSmallestBlock;) {
            try {
                blocks_ = taken(size, blocks_);
            } catch (const std::bad_alloc&) {
                size /= 2;
            }
        }
        giveBack(kept);
    }
    ~TakenMemory() { giveBack(blocks_); }
    TakenMemory(const TakenMemory&) = delete;
    TakenMemory& operator=(const TakenMemory&) = delete;

private:
    // Each block holds the one taken before it: the taking needs no memory of its own.
    struct Block {
        Block* next;
    };

    static constexpr std::size_t kLargestBlock = std::size_t{64} << 20;
    static constexpr std::size_t kSmallestBlock = 64;
    static constexpr std::size_t kLeftBlock = std::size_t{64} << 10;

    static Block* taken(std::size_t size, Block* before) {
        return new (::operator new(size)) Block{before};
    }

    static void giveBack(Block* blocks) {
        while (blocks != nullptr) {
            Block* next = blocks->next;
            ::operator delete(blocks);
            blocks = next;
        }
    }

    Block* blocks_ = nullptr;
};

}  // namespace address_space

#endif
