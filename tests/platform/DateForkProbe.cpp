// A process that forks children as fast as it can from its start, while its other threads make
// their first calendars and date texts and compare, divide and convert their first texts. Each
// child does the same under an alarm. Exits 0 once every thread has made its own and every child
// has finished; at the first child that did not, says how it ended and exits 1.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/UnicodeText.h"

namespace {

constexpr int kThreads = 4;
// Children forked after every thread has made its calendar: whatever was left half made would
// show there too.
constexpr int kChildrenAfterwards = 4;
constexpr unsigned kBoundSeconds = 2;

bool useDates() {
    const platform::Date date = platform::Date::now();
    const auto day = platform::Calendar::current().startOfDay(date);
    const platform::DateFormatter formatter("yyyy-MM-dd'T'HH:mm:ss", "en_US_POSIX");
    return day.has_value() && formatter.parse(formatter.format(date)).has_value();
}

// Each a first use of ICU's shared text data: normalizers, case rules, character rules,
// converters and pattern properties.
bool useTexts() {
    const std::string latin1 =
        "Gr\xC3\xBC\xC3\x9F"
        "e";
    const auto bytes = platform::encodeText(latin1, platform::StringEncoding::isoLatin1);
    return platform::isCaselessMatch(
               "Stra\xC3\x9F"
               "e",
               "STRA\xC3\x9F"
               "E") &&
           platform::lowercased("\xC3\x84") == "\xC3\xA4" &&
           platform::characterBoundaries("e\xCC\x81!").size() == 3 && bytes.has_value() &&
           platform::decodeText(*bytes, platform::StringEncoding::isoLatin1) == latin1 &&
           platform::RegularExpression("\\w+").matchesWhole("\xC3\xA9t\xC3\xA9");
}

bool useIcu() {
    return useDates() && useTexts();
}

// Answers true when the child ended by itself, having used its dates and texts.
bool forkedChildFinishes(int child) {
    const pid_t process = ::fork();
    if (process < 0) {
        std::perror("fork");
        return false;
    }
    if (process == 0) {
        ::alarm(kBoundSeconds);
        ::_exit(useIcu() ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) {
        return true;
    }
    if (WIFSIGNALED(status)) {
        std::printf("child %d ended by signal %d\n", child, WTERMSIG(status));
    } else {
        std::printf("child %d exited with %d\n", child, WEXITSTATUS(status));
    }
    return false;
}

}  // namespace

int main() {
    std::atomic<bool> start = false;
    std::atomic<int> threadsDone = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            while (!start) {
                std::this_thread::yield();
            }
            useIcu();
            ++threadsDone;
        });
    }
    start = true;
    bool allFinished = true;
    int afterwards = 0;
    for (int child = 0; allFinished && afterwards < kChildrenAfterwards; ++child) {
        if (threadsDone == kThreads) {
            ++afterwards;
        }
        allFinished = forkedChildFinishes(child);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return allFinished ? EXIT_SUCCESS : EXIT_FAILURE;
}
