#include "platform/json/BlankDropping.h"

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
            // A document's strings are short: their bytes are copied in a loop of their own.
            while (at < size) {
                const char byte = data[at++];
                data[kept++] = byte;
                if (escaping_) {
                    escaping_ = false;
                } else if (byte == '\\') {
                    escaping_ = true;
                } else if (byte == '"') {
                    inString_ = false;
                    break;
                }
            }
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
            while (at < size && isBlank(data[at])) {
                ++at;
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
