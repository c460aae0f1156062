#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"

extern char** environ;

namespace {

struct ProbeRun {
    bool succeeded = false;
    std::string output;
};

// A fresh process each time: ICU sets itself up once per process, so only a process that has
// not used it yet can show a fork in the middle of that set-up.
ProbeRun runProbe() {
    const std::filesystem::path output = test_files::sandbox() / "probe-output.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* const arguments[] = {const_cast<char*>(ORBIN_DATE_FORK_PROBE), nullptr};
    pid_t process = -1;
    const int started =
        posix_spawn(&process, ORBIN_DATE_FORK_PROBE, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return {false, "could not start the probe"};
    }
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, test_files::contentOf(output)};
}

// The probe forks children from its start while its other threads make their first calendars
// and date texts and compare and convert their first texts; each child, bounded by an alarm, makes
// its own. Whether a fork lands while a thread is inside ICU is a matter of timing, met in about
// every other run here: so many runs.
TEST(DatesAcrossFork, AChildForkedWhileOtherThreadsMakeTheirFirstCalendarsFinishes) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's allocator does not hold its own locks across a fork (the "
                    "child waits for ever on one a parent thread held), and it counts the "
                    "parent's threads as leaked by each child";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator does not hold its own locks across a fork: "
                    "the child waits for ever on one a parent thread held";
#endif
    constexpr int kRuns = 50;
    for (int run = 0; run < kRuns; ++run) {
        const ProbeRun probe = runProbe();
        ASSERT_TRUE(probe.succeeded) << "run " << run << ": " << probe.output;
    }
}

}  // namespace
