/*
 * Records, for each thread, the largest single heap request made while a LargestAllocation lives.
 * Instances form a thread-local stack: construction pushes one, and destruction pops it and passes
 * its maximum to the outer one, so nested watchers each see the requests made inside them.
 * Requests reach note either through a linker-wrapped allocator entry point or through replaced
 * plain operator new forms backed by malloc.
 */
#include "support/LargestAllocation.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace test_allocation {

namespace {

// The innermost live watcher on this thread, or null when there is none.
thread_local LargestAllocation* watching = nullptr;

}  // namespace

LargestAllocation::LargestAllocation() noexcept : outer_(watching) {
    watching = this;
}

LargestAllocation::~LargestAllocation() {
    // Assumes watchers are destroyed in the reverse order of construction, as scoped objects are.
    watching = outer_;
    if (outer_ != nullptr) {
        // For example, if the inner watcher saw 4096 and the outer one 100, the outer one now
        // holds 4096.
        outer_->largest_ = std::max(outer_->largest_, largest_);
    }
}

void LargestAllocation::note(std::size_t size) noexcept {
    if (watching != nullptr) {
        // Only the innermost watcher is updated here; outer ones learn of it when the inner one is
        // destroyed.
        watching->largest_ = std::max(watching->largest_, size);
    }
}

}  // namespace test_allocation

#if defined(ORBIN_PROGRAM_OPERATOR_NEW)

// The program's own operator new asks mimalloc for its plain blocks through mi_malloc, which
// the link hands here (-Wl,--wrap=mi_malloc).
extern "C" void* __real_mi_malloc(std::size_t size);

extern "C" void* __wrap_mi_malloc(std::size_t size) {
    test_allocation::LargestAllocation::note(size);
    return __real_mi_malloc(size);
}

#else

// The plain forms only; the aligned ones keep the library's own pairs.
void* operator new(std::size_t size) {
    test_allocation::LargestAllocation::note(size);
    // A zero-size request asks malloc for 1 byte so that a non-null pointer comes back, while note
    // records 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    test_allocation::LargestAllocation::note(size);
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}

// These replaced deletes use free because the replaced plain new forms allocate with malloc.
void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

#endif
