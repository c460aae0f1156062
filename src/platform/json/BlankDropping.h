#pragma once

#include <cstddef>
#include <span>

// Dropping the white space that separates the tokens of JSON text, so that a text padded with
// blanks costs what its tokens cost.
namespace platform::json {

// Drops the blanks (space, tab, line feed, carriage return) between the tokens of a JSON text
// that arrives in runs, in order. Inside strings every byte stays. Between two tokens that
// would otherwise run together (two numbers or literals, "1 2", "tr ue") one space stays, so
// the text reads as the same tokens: the same value when it is JSON, and not JSON when it was
// not. One instance serves one text, on one thread.
//
// Example:
//   BlankDropping dropping;
//   text.resize(dropping.condense(std::span(text)));   // "{ \"a\" : [1, 2] }" -> "{\"a\":[1,2]}"
class BlankDropping {
public:
    // Moves the kept bytes of `run`, the text's next bytes, to its front, in order, and answers
    // how many there are; never more than the run holds.
    std::size_t condense(std::span<char> run);

private:
    bool inString_ = false;
    // Inside a string, after a backslash: the next byte is escaped.
    bool escaping_ = false;
    // The last byte kept is the one space kept after a number or literal, for the case that
    // another follows; one that comes before a bracket, separator or string in the same run is
    // taken back (one across runs stays: it changes nothing).
    bool spaceKept_ = false;
    // The last byte kept outside strings ends a number or literal, or the text has not started:
    // a blank then stays before a byte that would join it. At the start this keeps a blank
    // before a byte-order mark, which is one only as the very first bytes.
    bool afterWord_ = true;
};

}  // namespace platform::json
