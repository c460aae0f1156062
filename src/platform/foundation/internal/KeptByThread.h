#pragma once

#include <memory>
#include <new>
#include <pthread.h>

namespace platform::internal {

// Hands `object` to the calling thread, which destroys it when it ends, and answers it.
//
// For what a thread caches for itself: the cache is then a plain thread-local pointer. A
// thread-local object with a destructor is noted with the C library on a thread's first use,
// and glibc ends the process when it has no memory to note it; here that want of memory is a
// std::bad_alloc the caller's road can report. The initial thread keeps its objects until the
// process ends.
//
// Example:
//   thread_local Cache* cache = nullptr;
//   if (cache == nullptr) {
//       cache = &keptByThread(std::make_unique<Cache>());
//   }
template <class T>
T& keptByThread(std::unique_ptr<T> object) {
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (::pthread_key_create(&made, [](void* kept) { delete static_cast<T*>(kept); }) != 0) {
            throw std::bad_alloc();
        }
        return made;
    }();
    if (::pthread_setspecific(key, object.get()) != 0) {
        throw std::bad_alloc();
    }
    return *object.release();
}

}  // namespace platform::internal
