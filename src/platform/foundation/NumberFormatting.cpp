/*
 * Numbers are formatted for the default locale through ICU. Each call builds a new formatter, so
 * no formatter state is shared between calls or threads. A failed ICU status or an empty result
 * gives none instead of throwing, and the UTF-16 result is turned into UTF-8.
 */
#include "platform/foundation/NumberFormatting.h"

#include <memory>
#include <unicode/fieldpos.h>
#include <unicode/numfmt.h>
#include <unicode/rbnf.h>

#include "platform/foundation/internal/IcuCall.h"
#include "platform/foundation/internal/IcuText.h"

namespace platform {

std::optional<std::string> spelledOut(std::int64_t value) {
    const internal::IcuCall call;
    UErrorCode status = U_ZERO_ERROR;
    const icu::RuleBasedNumberFormat formatter(icu::URBNF_SPELLOUT, icu::Locale::getDefault(),
                                               status);
    icu::UnicodeString text;
    icu::FieldPosition ignored;
    formatter.format(value, text, ignored, status);
    // An empty text is treated as a failure even when ICU reports success.
    if (U_FAILURE(status) || text.isEmpty()) {
        return std::nullopt;
    }
    return internal::toUTF8(text);
}

std::optional<std::string> decimalText(double value,
                                       std::optional<std::int32_t> minimumFractionDigits,
                                       std::optional<std::int32_t> maximumFractionDigits) {
    const internal::IcuCall call;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createInstance(icu::Locale::getDefault(), UNUM_DECIMAL, status));
    if (U_FAILURE(status) || !formatter) {
        return std::nullopt;
    }
    // Only the limits that are given are set, and the others keep the locale's decimal defaults.
    // With a minimum of 2, for example, 2.5 is written with two fraction digits.
    if (minimumFractionDigits) {
        formatter->setMinimumFractionDigits(*minimumFractionDigits);
    }
    if (maximumFractionDigits) {
        formatter->setMaximumFractionDigits(*maximumFractionDigits);
    }
    icu::UnicodeString text;
    icu::FieldPosition ignored;
    formatter->format(value, text, ignored, status);
    if (U_FAILURE(status) || text.isEmpty()) {
        return std::nullopt;
    }
    return internal::toUTF8(text);
}

}  // namespace platform
