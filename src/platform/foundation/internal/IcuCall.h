#pragma once

namespace platform::internal {

// Marks the calling thread as inside ICU while it lives, so that no fork happens meanwhile.
//
// ICU keeps process-wide state behind locks of its own: its one-time set-ups (the default zone,
// the data they read), the caches of locale data, calendars and formats, the default zone and
// locale. A fork copies that state as it is: what a thread the child does not have held, or
// had under way, stays so for ever there, and the child's first calendar or date text waits
// for it. So a fork waits until no thread is inside ICU and lets none in before it is done
// (ForkSafety.h); ICU itself offers no way to hold its locks across a fork.
//
// Made around each call of the text, date and number layers that makes ICU objects, looks up
// ICU's shared data (normalizers, case rules, converters) or reads or changes ICU's defaults.
// Work on an object a thread has already made takes none of ICU's locks and needs none. May be
// nested on one thread.
//
// Example:
//   const internal::IcuCall call;
//   const icu::DateFormatSymbols symbols(locale, status);
class IcuCall {
public:
    IcuCall();
    ~IcuCall();

    IcuCall(const IcuCall&) = delete;
    IcuCall& operator=(const IcuCall&) = delete;
};

}  // namespace platform::internal
