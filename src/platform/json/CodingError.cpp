/*
 * Builds the text of JSON coding errors: each message is the description followed by the described
 * path, and keys are cut to excerpts so that a key from a long document cannot make a message as
 * long as the document.
 */
#include "platform/json/CodingError.h"

namespace platform::json {
namespace {

constexpr std::size_t kExcerptLength = 40;

std::string located(const std::string& what, const CodingPath& path) {
    // An empty path adds nothing, so a top-level error reads as the bare description.
    return path.empty() ? what : what + " at \"" + describe(path) + "\"";
}

}  // namespace

std::string CodingKey::stringValue() const {
    return index_ ? "Index " + std::to_string(*index_) : name_;
}

std::string describe(const CodingPath& path) {
    if (path.empty()) {
        return "the top level";
    }
    std::string text;
    for (const CodingKey& step : path) {
        // Indexes go in brackets with no dot, so the path of key a, index 3 and key b reads
        // a[3].b.
        if (const auto index = step.intValue()) {
            text += "[" + std::to_string(*index) + "]";
        } else {
            // A key comes from the document and may be as long as the document.
            text += (text.empty() ? "" : ".") + excerpt(step.stringValue());
        }
    }
    return text;
}

std::string excerpt(std::string_view text) {
    if (text.size() <= kExcerptLength) {
        return std::string(text);
    }
    std::size_t end = kExcerptLength;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is split: when a
    // two-byte character fills bytes 39 and 40, the cut falls at 39, keeping 39 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + "...";
}

DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription,
                             std::optional<std::string> expectedType)
    : Error(located(debugDescription, codingPath)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)),
      expectedType_(std::move(expectedType)) {}

DecodingError DecodingError::keyNotFound(std::string key, CodingPath codingPath) {
    DecodingError error(Kind::keyNotFound, std::move(codingPath),
                        "No value for the key \"" + key + "\"");
    error.missingKey_ = std::move(key);
    return error;
}

DecodingError DecodingError::notJson(std::string parserReport) {
    DecodingError error(Kind::dataCorrupted, {}, "The data is not valid JSON: " + parserReport);
    // The parser's report is also kept unprefixed, apart from the description built from it.
    error.underlyingError_ = std::move(parserReport);
    return error;
}

EncodingError::EncodingError(CodingPath codingPath, std::string debugDescription)
    : Error(located(debugDescription, codingPath)),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)) {}

}  // namespace platform::json
