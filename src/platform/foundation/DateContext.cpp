/*
 * Keeps the process-wide ICU default time zone and locale, plus a generation counter that rises
 * with each successful change so that cached formatters such as DateFormatter's can tell when to
 * rebuild. A change checks both names before it touches anything, installs the locale before the
 * zone, and bumps the counter only after both are in place. The scoped guard saves the current
 * defaults, applies new ones, and reinstalls the saved pair when it is destroyed.
 */
#include "platform/foundation/DateContext.h"

#include <atomic>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/internal/IcuBridge.h"
#include "platform/foundation/internal/IcuCall.h"

namespace platform {

namespace {

// Starts above 0 so that a cache stamped 0 is always stale.
std::atomic<std::uint64_t> generation{1};

std::unique_ptr<icu::TimeZone> knownZone(std::string_view identifier) {
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(internal::toUnicode(identifier)));
    // ICU answers an unknown identifier with the "Etc/Unknown" zone (GMT) instead of failing;
    // a misspelt zone would silently turn every local date into UTC.
    if (zone == nullptr || *zone == icu::TimeZone::getUnknown()) {
        throw Error("Unknown time zone: " + std::string(identifier));
    }
    return zone;
}

icu::Locale wellFormedLocale(std::string_view identifier) {
    const icu::Locale locale(std::string(identifier).c_str());
    if (locale.isBogus()) {
        throw Error("Malformed locale name: " + std::string(identifier));
    }
    return locale;
}

// False when ICU could not take the locale (out of memory); nothing changes then.
bool install(std::unique_ptr<icu::TimeZone> zone, const icu::Locale& locale) noexcept {
    UErrorCode status = U_ZERO_ERROR;
    // The locale goes first because it is the step that can fail; the zone is adopted only after
    // it succeeds, so a failure leaves both defaults unchanged.
    icu::Locale::setDefault(locale, status);
    if (U_FAILURE(status)) {
        return false;
    }
    icu::TimeZone::adoptDefault(zone.release());
    // Bumped only after both defaults are installed, so a formatter that sees the new number also
    // sees the new zone and locale.
    generation.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

}  // namespace

std::string currentTimeZoneIdentifier() {
    const internal::IcuCall call;
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    return internal::toUtf8(identifier);
}

std::string currentLocaleIdentifier() {
    const internal::IcuCall call;
    return icu::Locale::getDefault().getName();
}

void setCurrentTimeZoneAndLocale(std::string_view zone, std::string_view locale) {
    const internal::IcuCall call;
    // Both names are checked here, and either check throws before install runs, so a bad zone or
    // locale changes nothing.
    auto newZone = knownZone(zone);
    if (!install(std::move(newZone), wellFormedLocale(locale))) {
        throw Error("The locale could not be set: " + std::string(locale));
    }
}

std::uint64_t dateContextGeneration() {
    return generation.load(std::memory_order_acquire);
}

struct ScopedTimeZoneAndLocale::Saved {
    std::unique_ptr<icu::TimeZone> zone;
    icu::Locale locale;
};

ScopedTimeZoneAndLocale::ScopedTimeZoneAndLocale(std::string_view zone, std::string_view locale) {
    const internal::IcuCall call;
    // Saved before the change, so the destructor can put back exactly these defaults.
    saved_.reset(new Saved{std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()),
                           icu::Locale::getDefault()});
    setCurrentTimeZoneAndLocale(zone, locale);
}

ScopedTimeZoneAndLocale::~ScopedTimeZoneAndLocale() {
    const internal::IcuCall call;
    // Reinstalling also bumps the generation, so formatters built inside the scope rebuild on
    // their next use.
    install(std::move(saved_->zone), saved_->locale);
}

}  // namespace platform
