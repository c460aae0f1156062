#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::json {

// Where one value stands in a text: its first byte and the byte after its last.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Object elements that follow one another in one array, to be read on their own: `span` runs
// from the first one's first byte to the last one's last. `depth` counts the arrays and objects
// around them, the array itself included; `key` is the text of the key the array stands under as
// written (escapes and all), empty for an array that is no member.
struct ElementRun {
    TextSpan span;
    std::size_t depth = 0;
    std::string_view key;
};

// Cuts a large JSON text into pieces that can be read side by side: runs of object elements,
// each element shorter than `grain` bytes inside an array longer than that, each run about
// `grain` long (up to three times that where a thread's piece of the text starts), in the order
// of the text. Elements nested in an element are never picked; an array that is not longer than
// `grain` is left whole. A run may hold other values between its objects. The brackets are
// found on several threads, each starting at a line: a JSON text never holds a line break in a
// string.
//
// A guess at the text's shape, never a judgement of it: text that is not JSON may give runs that
// are no elements at all, or none. Whoever reads the runs must check that each is what it
// claims to be, and read the text whole when one is not. Text nested deeper than JSON documents
// may be (kMaximumNestingDepth) gives none; what is kept takes memory in proportion to the
// runs, not to the elements or brackets.
//
// Example: with a grain of 20 bytes, the two elements of "Childs" below are one run.
//   {"Childs": [{"Uid": 1}, {"Uid": 2}]}
std::vector<ElementRun> splitIntoElementRuns(std::string_view text, std::size_t grain);

}  // namespace platform::json
