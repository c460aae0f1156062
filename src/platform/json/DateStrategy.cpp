/*
 * Supplies the date strategies for JSON coding: an ISO 8601 form computed by hand from Unix
 * seconds in UTC, a form left to a shared DateFormatter, and a function of the caller's own.
 * Encoders write the date's text through the Writer, or hand it an invalid value when there is no
 * text. Decoders read a string from the Value and report corrupted data when it does not parse.
 * The formatter is captured by shared pointer, so each copy of a strategy keeps it alive.
 */
#include "platform/json/DateStrategy.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Value.h"
#include "platform/json/Writer.h"

namespace platform::json {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Past this many seconds from 1970 in either direction the years have more than four digits.
constexpr double kSecondsLimit = 1e13;

// "yyyy-MM-dd'T'HH:mm:ss'Z'" in UTC, truncated to the second; none outside the years 0 to 9999.
std::optional<std::string> iso8601Text(Date date) {
    // Flooring, not truncating: half a second before 1970 (-0.5) becomes -1 and is written as
    // 23:59:59 of the day before.
    const double unixSeconds = std::floor(date.unixSeconds());
    // The bound keeps the cast to long long in range and refuses NaN and the infinities; dates
    // within it whose year falls outside 0 to 9999 are refused below.
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > kSecondsLimit) {
        return std::nullopt;
    }
    const auto seconds = static_cast<long long>(unixSeconds);
    // Division rounding toward minus infinity keeps a negative second inside its day: -1 gives day
    // -1 and second of day 86399, that is 1969-12-31T23:59:59Z.
    const long long dayCount = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long long secondOfDay = seconds - dayCount * 86400;
    const year_month_day day{sys_days{days{dayCount}}};
    const int year = static_cast<int>(day.year());
    if (year < 0 || year > 9999) {
        return std::nullopt;
    }
    const int second = static_cast<int>(secondOfDay);
    char text[64];
    // The year check keeps %04d at four digits, so the text is always 20 bytes and fits the
    // buffer.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", year,
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                  second / 3600, second / 60 % 60, second % 60);
    return std::string(text);
}

// Whether `text` has the shape of `pattern`, where '0' stands for any decimal digit and '+' for
// either sign.
bool hasShape(std::string_view text, std::string_view pattern) {
    // Both ranges are compared in full, so a text of any other length than the pattern fails.
    return std::ranges::equal(text, pattern, [](char c, char shape) {
        switch (shape) {
            case '0':
                return c >= '0' && c <= '9';
            case '+':
                return c == '+' || c == '-';
            default:
                return c == shape;
        }
    });
}

// The number written by the `count` digits at `at`.
int number(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (const char digit : text.substr(at, count)) {
        value = value * 10 + (digit - '0');
    }
    return value;
}

// The internet date-time form: "yyyy-MM-ddTHH:mm:ss" then "Z" or "+hh:mm" / "-hh:mm".
std::optional<Date> parseIso8601(std::string_view text) {
    // The UTC form is tried first; a text with fractional seconds, or of any other length, matches
    // neither form.
    const bool utc = hasShape(text, "0000-00-00T00:00:00Z");
    if (!utc && !hasShape(text, "0000-00-00T00:00:00+00:00")) {
        return std::nullopt;
    }
    const year_month_day day{std::chrono::year{number(text, 0, 4)},
                             std::chrono::month{static_cast<unsigned>(number(text, 5, 2))},
                             std::chrono::day{static_cast<unsigned>(number(text, 8, 2))}};
    const int hour = number(text, 11, 2);
    const int minute = number(text, 14, 2);
    const int second = number(text, 17, 2);
    const int offsetHours = utc ? 0 : number(text, 20, 2);
    const int offsetMinutes = utc ? 0 : number(text, 23, 2);
    // day.ok() refuses dates such as February 30; a second of 60 is refused as well.
    if (!day.ok() || hour > 23 || minute > 59 || second > 59 || offsetHours > 23 ||
        offsetMinutes > 59) {
        return std::nullopt;
    }
    // The offset is subtracted: 12:00:00+02:00 is 10:00:00 in UTC. In the UTC form text[19] is 'Z'
    // and both offset parts are 0.
    const int offsetSeconds =
        (text[19] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    const auto dayCount = sys_days{day}.time_since_epoch().count();
    const double unixSeconds = static_cast<double>(dayCount) * 86400.0 + hour * 3600.0 +
                               minute * 60.0 + second - offsetSeconds;
    return Date::fromUnix(unixSeconds);
}

}  // namespace

DateEncodingStrategy DateEncodingStrategy::iso8601() {
    return DateEncodingStrategy([](Date date, Writer& writer) {
        const auto text = iso8601Text(date);
        if (!text) {
            writer.invalidValue("The date " + std::to_string(date.unixSeconds()) +
                                " (seconds since 1970) has no ISO 8601 text");
        }
        writer.encode(*text);
    });
}

DateEncodingStrategy DateEncodingStrategy::formatted(
    std::shared_ptr<const DateFormatter> formatter) {
    return DateEncodingStrategy(
        [formatter](Date date, Writer& writer) { writer.encode(formatter->format(date)); });
}

DateEncodingStrategy DateEncodingStrategy::custom(Function encode) {
    return DateEncodingStrategy(std::move(encode));
}

DateDecodingStrategy DateDecodingStrategy::iso8601() {
    return DateDecodingStrategy([](const Value& value) {
        const auto text = value.decode<std::string>();
        const auto date = parseIso8601(text);
        if (!date) {
            value.dataCorrupted("Expected an ISO 8601 date but found the text \"" + excerpt(text) +
                                "\"");
        }
        return *date;
    });
}

DateDecodingStrategy DateDecodingStrategy::formatted(
    std::shared_ptr<const DateFormatter> formatter) {
    return DateDecodingStrategy([formatter](const Value& value) {
        const auto text = value.decode<std::string>();
        const auto date = formatter->parse(text);
        if (!date) {
            value.dataCorrupted("The text \"" + excerpt(text) +
                                "\" does not match the format of the date formatter");
        }
        return *date;
    });
}

DateDecodingStrategy DateDecodingStrategy::custom(Function decode) {
    return DateDecodingStrategy(std::move(decode));
}

}  // namespace platform::json
