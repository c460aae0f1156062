#include <cstddef>
#include <functional>
#include <new>
#include <string>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

namespace {

// Far more than the limit below leaves, and than most machines have.
constexpr std::size_t kHuge = std::size_t{1} << 40;
constexpr std::align_val_t kCacheLine{64};
// The address space a child is left: about what `ulimit -v 1000000` leaves a shell.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// A sink the compiler cannot see through, so that no request below is left out.
void* volatile kept = nullptr;

// Runs `body` in a child whose address space is limited to `soft` (the hard limit stays
// `hard`), so that the requests it makes fail as they do on a machine out of memory.
std::string underAddressSpaceLimit(rlim_t soft, rlim_t hard,
                                   const std::function<std::string()>& body) {
    return child_process::run({}, [&] {
        const struct rlimit limit = {soft, hard};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            return std::string("could not limit the address space");
        }
        return body();
    });
}

struct Request {
    const char* form;
    std::function<void*()> make;
    // Answers null where the others throw.
    bool nothrow = false;
};

// Every form, as plain code meets it: a request that cannot be met throws std::bad_alloc,
// which the code that reports running out of memory can catch, or answers null.
TEST(OperatorNewTest, EveryFormFailsAsCxxSaysWhenMemoryRunsOut) {
    const Request requests[] = {
        {"a string's reservation",
         [] {
             std::string text;
             text.reserve(kHuge);
             return static_cast<void*>(text.data());
         }},
        {"plain", [] { return ::operator new(kHuge); }},
        {"array", [] { return ::operator new[](kHuge); }},
        {"aligned", [] { return ::operator new(kHuge, kCacheLine); }},
        {"aligned array", [] { return ::operator new[](kHuge, kCacheLine); }},
        {"nothrow", [] { return ::operator new(kHuge, std::nothrow); }, true},
        {"nothrow array", [] { return ::operator new[](kHuge, std::nothrow); }, true},
        {"nothrow aligned", [] { return ::operator new(kHuge, kCacheLine, std::nothrow); }, true},
        {"nothrow aligned array", [] { return ::operator new[](kHuge, kCacheLine, std::nothrow); },
         true},
    };
    for (const Request& request : requests) {
        EXPECT_EQ(underAddressSpaceLimit(kAddressSpace, kAddressSpace,
                                         [&] {
                                             try {
                                                 kept = request.make();
                                             } catch (const std::bad_alloc&) {
                                                 return request.nothrow ? "threw" : "";
                                             }
                                             return request.nothrow && kept == nullptr
                                                        ? ""
                                                        : "the request was met";
                                         }),
                  "")
            << request.form;
    }
}

// The new-handler is asked for memory before anything is thrown, and the request is made again
// after it: here it raises the limit, and the request is then met.
TEST(OperatorNewTest, TheNewHandlerIsCalledAndTheRequestMadeAgain) {
    constexpr std::size_t kBeyondLimit = std::size_t{2} << 30;
    static int handlerCalls = 0;
    EXPECT_EQ(underAddressSpaceLimit(
                  kAddressSpace, RLIM_INFINITY,
                  [] {
                      std::set_new_handler([] {
                          ++handlerCalls;
                          const struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
                          if (::setrlimit(RLIMIT_AS, &unlimited) != 0) {
                              std::set_new_handler(nullptr);
                          }
                      });
                      kept = ::operator new(kBeyondLimit);
                      ::operator delete(kept);
                      return handlerCalls == 1 ? std::string()
                                               : "the handler was called " +
                                                     std::to_string(handlerCalls) + " times";
                  }),
              "");
}

}  // namespace
