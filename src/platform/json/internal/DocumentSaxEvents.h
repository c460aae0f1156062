#pragma once

// What DocumentSaxParse.h's readers share and no caller uses: the byte-order mark, the surrogate
// and number checks, the stream that skips runs of elements, and the events of RapidJSON's
// reader handed on as saxParse's handler calls.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/foundation/UnicodeText.h"
#include "platform/json/ElementRuns.h"
#include "platform/json/SaxParse.h"

namespace platform::json {

namespace internal {

// The length of the UTF-8 byte-order mark `text` starts with, 0 for none: skipped before the
// value, and only there.
inline std::size_t byteOrderMarkLength(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

// Whether `text` holds the UTF-8 form of a UTF-16 surrogate (U+D800 to U+DFFF), which only a
// lone "\uDC00"-style escape can put there once the bytes themselves are validated.
inline bool holdsSurrogate(std::string_view text) {
    for (std::size_t at = text.find('\xED'); at != std::string_view::npos;
         at = text.find('\xED', at + 1)) {
        if (at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0xA0) {
            return true;
        }
    }
    return false;
}

// Whether `text` holds an escape that may stand for a surrogate ("\uD800" to "\uDFFF"): only
// then can a string of it hold one, so only then are its strings looked at. An escaped
// backslash before a "u" counts as well; it only costs the look.
inline bool mayEscapeSurrogate(std::string_view text) {
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos;
         at = text.find("\\u", at + 2)) {
        if (at + 2 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D')) {
            return true;
        }
    }
    return false;
}

// The power of ten of the first significant digit of the JSON number `text`, none when every
// digit is zero. For a number that parses to no finite double: above zero it is too large,
// otherwise too small to be seen.
inline std::optional<long long> leadingPowerOfTen(std::string_view text) {
    const std::size_t exponentAt = std::min(text.find_first_of("eE"), text.size());
    const std::string_view significand = text.substr(0, exponentAt);
    const std::size_t firstDigit = significand.find_first_of("123456789");
    if (firstDigit == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t point = std::min(significand.find('.'), significand.size());
    long long exponent = 0;
    if (exponentAt < text.size()) {
        std::string_view written = text.substr(exponentAt + 1);
        if (!written.empty() && written.front() == '+') {
            written.remove_prefix(1);
        }
        const auto [end, error] =
            std::from_chars(written.data(), written.data() + written.size(), exponent);
        if (error == std::errc::result_out_of_range) {
            exponent = written.front() == '-' ? std::numeric_limits<int>::min()
                                              : std::numeric_limits<int>::max();
        }
    }
    const auto position = static_cast<long long>(firstDigit);
    const auto pointAt = static_cast<long long>(point);
    return exponent + (position < pointAt ? pointAt - position - 1 : pointAt - position);
}

// A text with runs of elements left out, read as a RapidJSON input stream: each run reads as an
// empty object ("{}"), whose opening brace tells which run stood there.
class RunSkippingStream {
public:
    using Ch = char;

    // `runs`: where each run stands, in the order of the text, none before `start`.
    RunSkippingStream(std::string_view text, std::size_t start, std::span<const TextSpan> runs)
        : text_(text), at_(start), runs_(runs) {
        enterRun();
    }

    Ch Peek() const {
        if (stand_ != Stand::text) {
            return stand_ == Stand::opening ? '{' : '}';
        }
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    Ch Take() {
        takenRun_.reset();
        switch (stand_) {
            case Stand::opening:
                stand_ = Stand::closing;
                takenRun_ = run_;
                return '{';
            case Stand::closing:
                stand_ = Stand::text;
                at_ = runs_[run_++].end;
                enterRun();
                return '}';
            case Stand::text:
                break;
        }
        if (at_ >= text_.size()) {
            return '\0';
        }
        const Ch taken = text_[at_++];
        enterRun();
        return taken;
    }

    // The offset in the text, for errors.
    std::size_t Tell() const { return at_; }

    // The run whose stand-in brace the last Take() gave, if it gave one.
    std::optional<std::size_t> takenRunOpening() const { return takenRun_; }

    // Only read: RapidJSON's writing side of a stream is never called for reading.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    enum class Stand { text, opening, closing };

    void enterRun() {
        if (run_ < runs_.size() && at_ == runs_[run_].begin) {
            stand_ = Stand::opening;
        }
    }

    std::string_view text_;
    std::size_t at_;
    std::span<const TextSpan> runs_;
    std::size_t run_ = 0;
    Stand stand_ = Stand::text;
    std::optional<std::size_t> takenRun_;
};

// Hands the events of RapidJSON's reader on to a handler of nlohmann::json's SAX interface,
// with the numbers sorted as nlohmann sorts them (not negative: unsigned) and each string
// checked for the one ill-formed UTF-8 that RapidJSON makes itself. Over a RunSkippingStream,
// a run's stand-in object is handed on as the handler's run(index).
template <class Handler, class Stream = rapidjson::MemoryStream>
class RapidJsonEvents {
public:
    using Ch = char;
    using Json = nlohmann::json;

    RapidJsonEvents(Handler& handler, const Stream& stream, bool checkSurrogates)
        : handler_(handler), stream_(stream), checkSurrogates_(checkSurrogates) {}

    bool Null() { return handler_.null(); }
    bool Bool(bool value) { return handler_.boolean(value); }
    bool Int(int value) { return Int64(value); }
    bool Uint(unsigned value) { return handler_.number_unsigned(value); }
    bool Int64(std::int64_t value) {
        return value < 0 ? handler_.number_integer(value)
                         : handler_.number_unsigned(static_cast<std::uint64_t>(value));
    }
    bool Uint64(std::uint64_t value) { return handler_.number_unsigned(value); }
    bool Double(double value) { return handler_.number_float(value, noText_); }
    // RapidJSON checks the number's grammar; the value is ours to read, correctly rounded, since
    // its own full-precision reading works on an undefined count of leading zeros when every
    // digit is zero ("0E-49").
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool) {
        const std::string_view number(text, length);
        // Not find_first_of, which looks each digit up in the set with a call of its own.
        if (std::none_of(number.begin(), number.end(),
                         [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
            if (const auto integer = wholeNumber(number)) {
                return *integer;
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(text, text + length, value);
        if (error == std::errc::result_out_of_range) {
            if (internal::leadingPowerOfTen(number).value_or(0) > 0) {
                throwNotJsonAt("Number too big to be stored in double.", stream_.Tell());
            }
            value = number.front() == '-' ? -0.0 : 0.0;
        }
        return Double(value);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool) {
        assign(text, length);
        return handler_.string(text_);
    }
    bool StartObject() {
        if constexpr (std::is_same_v<Stream, RunSkippingStream>) {
            if (const std::optional<std::size_t> run = stream_.takenRunOpening()) {
                inRun_ = true;
                return handler_.run(*run);
            }
        }
        return handler_.start_object(std::numeric_limits<std::size_t>::max());
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool) {
        assign(text, length);
        return handler_.key(text_);
    }
    // A stand-in object is empty: its end comes right after its start.
    bool EndObject(rapidjson::SizeType) {
        return std::exchange(inRun_, false) || handler_.end_object();
    }
    bool StartArray() { return handler_.start_array(std::numeric_limits<std::size_t>::max()); }
    bool EndArray(rapidjson::SizeType) { return handler_.end_array(); }

private:
    // Hands on a whole number that fits 64 bits, as RapidJSON would; none for one to read as a
    // double.
    std::optional<bool> wholeNumber(std::string_view number) {
        const char* const first = number.data();
        const char* const last = number.data() + number.size();
        if (number.front() == '-') {
            std::int64_t value = 0;
            if (std::from_chars(first, last, value).ec == std::errc()) {
                return Int64(value);
            }
            return std::nullopt;
        }
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc()) {
            return Uint64(value);
        }
        return std::nullopt;
    }

    void assign(const Ch* text, rapidjson::SizeType length) {
        text_.assign(text, length);
        if (checkSurrogates_ && holdsSurrogate(text_)) {
            throwNotJsonAt("The surrogate U+DC00..U+DFFF is not after U+D800..U+DBFF.",
                           stream_.Tell());
        }
    }

    Handler& handler_;
    const Stream& stream_;
    const bool checkSurrogates_;
    bool inRun_ = false;
    Json::string_t text_;
    const Json::string_t noText_;
};

}  // namespace internal

}  // namespace platform::json
