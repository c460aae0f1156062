#include "platform/json/Writer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/UnicodeText.h"

namespace platform::json {
namespace {

// Bytes written as they are inside a string: printable ASCII other than the escaped ones.
bool isPlain(unsigned char byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\' && byte != '/';
}

const char* shortEscape(unsigned char byte) {
    switch (byte) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '/':
            return "\\/";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

// Pretty text is indented two spaces a level down to this depth and no further: a value nested
// hundreds of levels deep would otherwise be written with hundreds of blanks on each of its
// lines, a text many times longer than what it holds.
constexpr std::size_t kMostIndentedLevels = 16;

std::size_t indentation(std::size_t level) {
    return 2 * std::min(level, kMostIndentedLevels);
}

}  // namespace

// The shortest digits of the float itself, so "0.1f" is written "0.1", not the digits of the
// double it widens to.
template <class Floating>
void Writer::writeFloating(Floating value) {
    if (!std::isfinite(value)) {
        invalidValue("The number " + std::to_string(value) + " cannot be written in JSON");
    }
    // Negative zero with a fraction: "-0" reads back as the whole number 0, and the sign would be
    // lost on the next writing.
    if (value == 0 && std::signbit(value)) {
        output_ += "-0.0";
        return;
    }
    char digits[64];
    output_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void Writer::encode(float value) {
    writeFloating(value);
}

void Writer::encode(double value) {
    writeFloating(value);
}

void Writer::encode(std::string_view text) {
    output_ += '"';
    std::size_t index = 0;
    while (index < text.size()) {
        std::size_t plainEnd = index;
        while (plainEnd < text.size() && isPlain(static_cast<unsigned char>(text[plainEnd]))) {
            ++plainEnd;
        }
        output_.append(text.substr(index, plainEnd - index));
        index = plainEnd;
        if (index == text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(text.substr(index));
            if (length == 0) {
                invalidValue("The text is not valid UTF-8 (byte " + std::to_string(byte) +
                             " at offset " + std::to_string(index) + ")");
            }
            output_.append(text.substr(index, length));
            index += length;
        } else if (const char* escape = shortEscape(byte)) {
            output_ += escape;
            ++index;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            output_ += "\\u00";
            output_ += kHex[byte >> 4];
            output_ += kHex[byte & 0xF];
            ++index;
        }
    }
    output_ += '"';
}

void Writer::open(char bracket) {
    if (containers_.size() >= kMaximumNestingDepth) {
        invalidValue("The value is nested more than " + std::to_string(kMaximumNestingDepth) +
                     " levels deep");
    }
    output_ += bracket;
    containers_.push_back(false);
}

void Writer::close(char bracket) {
    const bool hadItems = containers_.back();
    containers_.pop_back();
    if (hadItems && pretty_) {
        output_ += '\n';
        output_.append(indentation(containers_.size()), ' ');
    }
    output_ += bracket;
}

void Writer::beginItem() {
    if (pieces_ && output_.size() >= pieces_->size) {
        handOutPiece();
    }
    if (containers_.back()) {
        output_ += ',';
    }
    containers_.back() = true;
    if (pretty_) {
        output_ += '\n';
        output_.append(indentation(containers_.size()), ' ');
    }
}

void Writer::handOutPiece() {
    if (!output_.empty()) {
        pieces_->take(output_);
        output_.clear();
    }
}

void Writer::writeKey(std::string_view key) {
    beginItem();
    encode(key);
    output_ += pretty_ ? " : " : ":";
}

void Writer::invalidValue(std::string debugDescription) const {
    CodingPath path;
    path.reserve(path_.size());
    for (const PathStep& step : path_) {
        if (const auto* key = std::get_if<std::string_view>(&step)) {
            path.push_back(CodingKey::key(std::string(*key)));
        } else {
            path.push_back(CodingKey::index(std::get<std::size_t>(step)));
        }
    }
    throw EncodingError(std::move(path), std::move(debugDescription));
}

}  // namespace platform::json
