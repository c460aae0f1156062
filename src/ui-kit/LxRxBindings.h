#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Queue.h"
#include "platform/qt/Binding.h"
#include "platform/qt/ViewBindings.h"
#include "reactive/LxRxEvent.h"
#include "reactive/LxRxToogleState.h"

// Ties the reactive layer's events and toggle states to widgets, as platform/qt ties published
// values (ViewBindings.h).
//
// An event's subscription belongs to `owner`: it ends when the owner is destroyed. A job that
// is already queued when that happens does nothing, so a closure may use the widget freely. The
// owner check is reliable on the main thread, where widgets live; bind with the main queue (the
// default) unless the closure touches no widget.
namespace lx {

// Calls `closure` with every value sent on `event`: in a job on `on` (the main queue unless
// given), never inside the sender's call; with a null queue at once, on the thread that
// delivers the value.
//
// Example:
//   lx::bindEvent(this, events->failurePresentRequest,
//                 [state](const std::string& text) { state->change(text); });
template <class T>
void bindEvent(QObject* owner, const std::shared_ptr<LxRxEvent<T>>& event,
               const platform::dispatch::QueuePtr& on,
               std::type_identity_t<std::function<void(const T&)>> closure) {
    const QPointer<QObject> guard(owner);
    platform::qt::keepUntilDestroyed(
        owner, event->subject().sink([guard, on, closure = std::move(closure)](const T& value) {
            if (!on) {
                closure(value);
                return;
            }
            on->async([guard, closure, value] {
                if (guard) {
                    closure(value);
                }
            });
        }));
}

template <class T>
void bindEvent(QObject* owner, const std::shared_ptr<LxRxEvent<T>>& event,
               std::type_identity_t<std::function<void(const T&)>> closure) {
    bindEvent(owner, event, platform::dispatch::mainQueue(), std::move(closure));
}

// The flag `isSome` of a toggle state, for a sheet or dialog to present. Holds the state.
template <class T>
platform::qt::Binding<bool> isSomeBinding(const std::shared_ptr<LxRxToogleState<T>>& state) {
    return {[state] { return state->isSome(); }, [state](bool isSome) { state->setIsSome(isSome); },
            state->isSomePublisher()};
}

}  // namespace lx
