#include "platform/foundation/internal/ForkSafety.h"

#include <array>
#include <cstddef>
#include <new>
#include <pthread.h>

namespace platform::internal {
namespace {

// ForkStage::clock is the last stage.
constexpr std::size_t kStageCount = static_cast<std::size_t>(ForkStage::clock) + 1;

// Filled as the program starts, before any thread; only read after that.
constinit std::array<ForkSteps, kStageCount> registered{};

void prepare() {
    for (const ForkSteps& steps : registered) {
        if (steps.prepare != nullptr) {
            steps.prepare();
        }
    }
}

void resumeParent() {
    for (auto steps = registered.rbegin(); steps != registered.rend(); ++steps) {
        if (steps->inParent != nullptr) {
            steps->inParent();
        }
    }
}

void startChild() {
    for (auto steps = registered.rbegin(); steps != registered.rend(); ++steps) {
        if (steps->inChild != nullptr) {
            steps->inChild();
        }
    }
}

}  // namespace

void registerForkSteps(ForkStage stage, ForkSteps steps) {
    static const bool handlersRegistered = [] {
        // Its one failure is the C library's want of memory.
        if (::pthread_atfork(prepare, resumeParent, startChild) != 0) {
            throw std::bad_alloc();
        }
        return true;
    }();
    static_cast<void>(handlersRegistered);
    registered[static_cast<std::size_t>(stage)] = steps;
}

}  // namespace platform::internal
