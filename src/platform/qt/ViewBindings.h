#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>

#include "platform/reactive/AnyCancellable.h"
#include "platform/reactive/AnyPublisher.h"

// Ties published values to a widget for as long as it lives. (Not named `bind`: with
// standard-library arguments, an unqualified call would find std::bind as well.)
//
// The subscription belongs to `owner`: it ends when the owner is destroyed. The owner check is
// reliable on the main thread, where widgets live.
namespace platform::qt {

// Keeps `cancellable` until `owner` is destroyed.
void keepUntilDestroyed(QObject* owner, platform::reactive::AnyCancellable cancellable);

// Hands every value of `publisher` to `to` on the thread that delivers it, while `owner`
// lives. A published property delivers its current value at once.
//
// Example:
//   platform::qt::bindPublisher(label, profile->namePublisher(),
//                               [label](const std::string& name) { label->setText(...); });
template <class T>
void bindPublisher(QObject* owner, const platform::reactive::AnyPublisher<T>& publisher,
                   std::type_identity_t<std::function<void(const T&)>> to) {
    const QPointer<QObject> guard(owner);
    keepUntilDestroyed(owner, publisher.sink([guard, to = std::move(to)](const T& value) {
        if (guard) {
            to(value);
        }
    }));
}

}  // namespace platform::qt
