#pragma once

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>

#include "platform/dispatch/internal/WorkerPool.h"
#include "support/ChildProcess.h"

// Running a part of a test in a forked child where no thread, or no more than one, can be
// started: as a user may start no more processes, or as the worker pool finds it when the
// system refuses a thread (EAGAIN) at its first or at a later start. The child starts with a
// pool of no worker.
//
// Example:
//   for (const thread_shortage::Shortage shortage : thread_shortage::kEveryShortage) {
//       EXPECT_EQ(thread_shortage::run(shortage, [] { return openSmallPackage(); }), "")
//           << thread_shortage::name(shortage);
//   }
namespace thread_shortage {

enum class Shortage {
    // An unprivileged user allowed one process (RLIMIT_NPROC), as `prlimit --nproc=1` does.
    noProcessLeft,
    // The pool's first start of a thread fails, and every one after it.
    noThreadFromTheFirst,
    // The pool starts one thread; every later start fails.
    noThreadAfterTheFirst,
};

inline constexpr Shortage kEveryShortage[] = {
    Shortage::noProcessLeft, Shortage::noThreadFromTheFirst, Shortage::noThreadAfterTheFirst};

inline const char* name(Shortage shortage) {
    switch (shortage) {
        case Shortage::noProcessLeft:
            return "no process left";
        case Shortage::noThreadFromTheFirst:
            return "no thread from the first";
        case Shortage::noThreadAfterTheFirst:
            return "no thread after the first";
    }
    return "";
}

namespace internal {

inline std::atomic<int> startsLeft{0};

inline void startWhileAnyLeft(std::function<void()> body) {
    if (startsLeft.fetch_sub(1) <= 0) {
        throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    }
    std::thread(std::move(body)).detach();
}

}  // namespace internal

// Runs `body` in a child short of threads as `shortage` says; answers as child_process::run.
// With `noProcessLeft` the child runs as an unprivileged user (see
// child_process::handToUnprivilegedChild for the files it needs).
inline std::string run(Shortage shortage, const std::function<std::string()>& body) {
    return child_process::run({.unprivileged = shortage == Shortage::noProcessLeft}, [&] {
        if (shortage == Shortage::noProcessLeft) {
            const struct rlimit oneProcess = {1, 1};
            if (::setrlimit(RLIMIT_NPROC, &oneProcess) != 0) {
                return std::string("could not limit the processes");
            }
        } else {
            internal::startsLeft = shortage == Shortage::noThreadAfterTheFirst ? 1 : 0;
            platform::dispatch::internal::setThreadStarter(internal::startWhileAnyLeft);
        }
        return body();
    });
}

}  // namespace thread_shortage
