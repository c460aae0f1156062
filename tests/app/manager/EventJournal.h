#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/manager/AppEvents.h"
#include "platform/reactive/AnyCancellable.h"

// A journal of what reaches the main queue from an engine, in order: each watched publisher's
// values, described as text, for as long as the journal lives.
class EventJournal {
public:
    using Entries = std::vector<std::string>;

    // Notes the overlay requests ("present <caption>", "dismiss") and the messages
    // ("failure <text>") of `events`.
    void noteOverlayAndMessages(const AppEvents& events) {
        note(events.hudPresentingRequest()->subject(),
             [](const std::optional<std::string>& caption) { return "present " + *caption; });
        note(events.hudDismissingRequest()->subject(), [](auto) { return "dismiss"; });
        note(events.failurePresentRequest()->subject(),
             [](const std::string& text) { return "failure " + text; });
    }

    // Notes each value of `publisher` as `describe` gives it.
    template <class Publisher, class Describe>
    void note(const Publisher& publisher, Describe describe) {
        watching_.push_back(publisher.sink(
            [this, describe](const auto& value) { entries.push_back(describe(value)); }));
    }

    Entries entries;

private:
    std::vector<platform::reactive::AnyCancellable> watching_;
};
