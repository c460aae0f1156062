#pragma once

#include <cstddef>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <span>
#include <string_view>

#include "platform/foundation/UnicodeText.h"
#include "platform/json/ElementRuns.h"
#include "platform/json/SaxParse.h"
#include "platform/json/internal/DocumentSaxEvents.h"

namespace platform::json {

// saxParse (SaxParse.h) for whole project documents: the same handler interface, the same
// strictness (RFC 8259 numbers read correctly rounded, well-formed UTF-8, nesting at most
// kMaximumNestingDepth deep, one whole value and nothing after it, a UTF-8 byte-order mark
// before it skipped) and the same DecodingErrors, over RapidJSON's reader, which parses such
// text about three times as fast. Only the parser's own words in a not-JSON error differ, and a
// NUL byte is refused wherever it is (saxParse takes one after the value as the end).
//
// Requires: Handler is copyable. RapidJSON refuses some numbers that a double holds ("0e400",
// a whole part of 311 digits) before handing them on; a text with one is read again from its
// start by saxParse, with the handler as it was before the first reading.
template <class Handler>
bool saxParseDocument(std::string_view text, Handler& handler) {
    const std::size_t skipped = internal::byteOrderMarkLength(text);
    text.remove_prefix(skipped);
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        internal::throwNotJsonAt("Invalid character NUL.", skipped + nul);
    }
    const Handler unread = handler;
    rapidjson::MemoryStream stream(text.data(), text.size());
    internal::DepthLimitedSax<Handler> limited(handler);
    internal::RapidJsonEvents<internal::DepthLimitedSax<Handler>> events(
        limited, stream, internal::mayEscapeSurrogate(text));
    rapidjson::Reader reader;
    // RapidJSON validating the encoding byte by byte as it reads strings costs it a tenth of
    // its time. Text that is well-formed UTF-8 throughout, as documents are, cannot fail that
    // check, so only other text is read with it (and gets its error at its place).
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag;
    const rapidjson::ParseResult result =
        isValidUTF8(text)
            ? reader.Parse<kFlags>(stream, events)
            : reader.Parse<kFlags | rapidjson::kParseValidateEncodingFlag>(stream, events);
    if (result.IsError()) {
        if (result.Code() == rapidjson::kParseErrorTermination) {
            return false;
        }
        if (result.Code() == rapidjson::kParseErrorNumberTooBig) {
            handler = unread;
            return saxParse(text, handler);
        }
        internal::throwNotJsonAt(rapidjson::GetParseError_En(result.Code()),
                                 skipped + result.Offset());
    }
    return true;
}

// Reads object elements of a larger document on their own, as saxParseDocument reads them in
// place: `text` runs from the first one's first byte to the last one's last, commas and white
// space between them, and `depth` counts the arrays and objects around them. `beforeEach()` is
// called before each element is read, to tell the handler where it goes. False when the text
// cannot be read this way: anything but objects in it, a NUL byte or ill-formed UTF-8, a number
// that only saxParse reads, or the handler stopped. The handler's exceptions and the text's
// DecodingErrors pass through. Either way the document is then to be read whole, which says
// exactly what is wrong and where.
template <class Handler, class BeforeEach>
bool saxParseDocumentElements(std::string_view text, std::size_t depth, Handler& handler,
                              BeforeEach&& beforeEach) {
    if (!text.starts_with('{') || text.find('\0') != std::string_view::npos || !isValidUTF8(text)) {
        return false;
    }
    rapidjson::MemoryStream stream(text.data(), text.size());
    internal::DepthLimitedSax<Handler> limited(handler, depth);
    internal::RapidJsonEvents<internal::DepthLimitedSax<Handler>> events(
        limited, stream, internal::mayEscapeSurrogate(text));
    rapidjson::Reader reader;
    while (true) {
        beforeEach();
        if (stream.Peek() != '{' ||
            reader
                .Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag>(
                    stream, events)
                .IsError()) {
            return false;
        }
        rapidjson::SkipWhitespace(stream);
        if (stream.Tell() == text.size()) {
            return true;
        }
        if (stream.Take() != ',') {
            return false;
        }
        rapidjson::SkipWhitespace(stream);
    }
}

// Reads a document with runs of its elements left out, each read apart with
// saxParseDocumentElements: where a run stands the handler is called with run(index, depth), the
// depth counting the arrays and objects open there, instead of reading the run's elements.
// Whether the run stood where an element can, the handler must check; a run that was no value
// of the text (its brace inside a string, say) is never handed on, so the handler must also
// check that each run came. `runs` span each run as saxParseDocumentElements reads it, in the
// order of the text. False, or a DecodingError, when the text
// cannot be read this way; the document is then to be read whole.
template <class Handler>
bool saxParseDocumentAround(std::string_view text, std::span<const TextSpan> runs,
                            Handler& handler) {
    const std::size_t start = internal::byteOrderMarkLength(text);
    // The checks saxParseDocument makes of the whole text, made of what lies between the runs;
    // a run starts and ends at a brace, so no character is cut in two.
    bool mayEscapeSurrogate = false;
    std::size_t from = start;
    for (std::size_t index = 0; index <= runs.size(); ++index) {
        const bool last = index == runs.size();
        const std::size_t until = last ? text.size() : runs[index].begin;
        if (until < from ||
            (!last && (runs[index].end <= until || runs[index].end > text.size()))) {
            return false;
        }
        const std::string_view between = text.substr(from, until - from);
        if (between.find('\0') != std::string_view::npos || !isValidUTF8(between)) {
            return false;
        }
        mayEscapeSurrogate = mayEscapeSurrogate || internal::mayEscapeSurrogate(between);
        from = last ? until : runs[index].end;
    }
    internal::RunSkippingStream stream(text, start, runs);
    internal::DepthLimitedSax<Handler> limited(handler);
    internal::RapidJsonEvents<internal::DepthLimitedSax<Handler>, internal::RunSkippingStream>
        events(limited, stream, mayEscapeSurrogate);
    rapidjson::Reader reader;
    return !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, events).IsError();
}

}  // namespace platform::json
