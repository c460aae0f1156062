#pragma once

#include <functional>

#include "platform/reactive/AnyPublisher.h"

// A two-way view of a value that somebody else keeps: a dialog reads and watches whether it is
// to be shown, and writes false when it closes.
namespace platform::qt {

template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
    // The current value at once on subscription, then every assignment, equal values included.
    platform::reactive::AnyPublisher<T> changes;
};

}  // namespace platform::qt
