#include "platform/json/BlankDropping.h"

#include <cstring>

namespace platform::json {
namespace {

bool isBlank(char byte) {
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

// Bytes that end a token of their own: brackets, separators and the quote that opens a string.
bool delimits(char byte) {
    switch (byte) {
        case '{':
        case '}':
        case '[':
        case ']':
        case ',':
        case ':':
        case '"':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Kept bytes move down within the run, never up: each kept byte is kept in its own place or
// below it.
std::size_t BlankDropping::condense(std::span<char> run) {
    char* const data = run.data();
    const std::size_t size = run.size();
    std::size_t kept = 0;
    std::size_t at = 0;
    bool spaceInThisRun = false;
    while (at < size) {
        if (inString_) {
            if (escaping_) {
                escaping_ = false;
                data[kept++] = data[at++];
                continue;
            }
            // A string's bytes are most of a document; they are found by memchr, not byte by byte.
            const char* const rest = data + at;
            const std::size_t restSize = size - at;
            const void* quote = std::memchr(rest, '"', restSize);
            const std::size_t quoteAt =
                quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - rest) : restSize;
            const void* backslash = std::memchr(rest, '\\', quoteAt);
            std::size_t end = quoteAt;
            if (backslash) {
                end = static_cast<std::size_t>(static_cast<const char*>(backslash) - rest);
                escaping_ = true;
            } else if (quote) {
                inString_ = false;
            }
            // The quote or backslash found is kept with the bytes before it.
            const std::size_t length = end < restSize ? end + 1 : end;
            if (kept != at) {
                std::memmove(data + kept, rest, length);
            }
            kept += length;
            at += length;
            continue;
        }
        const char byte = data[at++];
        if (isBlank(byte)) {
            // The first blank after a number or literal stays until the next token shows
            // whether it is needed, in its own place, so nothing kept ever moves up.
            if (afterWord_ && !spaceKept_) {
                data[kept++] = ' ';
                spaceKept_ = true;
                spaceInThisRun = true;
            }
            continue;
        }
        const bool word = !delimits(byte);
        if (spaceKept_ && !word && spaceInThisRun) {
            --kept;
        }
        spaceKept_ = false;
        afterWord_ = word;
        inString_ = byte == '"';
        data[kept++] = byte;
    }
    return kept;
}

}  // namespace platform::json
