// The programs' global operator new and delete, on mimalloc.
//
// mimalloc's own operators are built as C: when memory runs out and no new-handler is set they
// abort the process, so an allocation that fails never reaches the code that would report it
// ("Not enough memory …"). These follow the contract of C++ instead: the new-handler is called
// for as long as there is one, then std::bad_alloc is thrown. Defined in the executable, they
// take the place of the library's in the whole process. The path of an allocation that succeeds
// is mimalloc's and one test of its answer.
#include <cstddef>
#include <mimalloc.h>
#include <new>

namespace {

// No alignment beyond mimalloc's own: the plain forms.
constexpr std::size_t kPlainAlignment = 0;

void* allocateOnce(std::size_t size, std::size_t alignment) noexcept {
    return alignment == kPlainAlignment ? mi_malloc(size) : mi_malloc_aligned(size, alignment);
}

// Kept out of line and apart: only an allocation that has already failed comes here.
[[gnu::cold, gnu::noinline]] void* allocateAfterFailure(std::size_t size, std::size_t alignment) {
    while (true) {
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
        if (void* memory = allocateOnce(size, alignment)) {
            return memory;
        }
    }
}

void* allocate(std::size_t size, std::size_t alignment) {
    if (void* memory = allocateOnce(size, alignment)) [[likely]] {
        return memory;
    }
    return allocateAfterFailure(size, alignment);
}

// The nothrow forms answer what the throwing ones would, or null where they would throw.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size, kPlainAlignment);
}

void* operator new[](std::size_t size) {
    return allocate(size, kPlainAlignment);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kPlainAlignment);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, kPlainAlignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* memory) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory) noexcept {
    mi_free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    mi_free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept {
    mi_free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    mi_free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    mi_free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    mi_free(memory);
}
