#pragma once

#include <cstdio>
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

}  // namespace address_space

#endif
