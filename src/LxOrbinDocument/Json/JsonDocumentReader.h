#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "platform/json/Value.h"

namespace jsonRecord {

// Reads a whole project document from its text straight into the records, without a parsed
// document in between, and without recursion: the JSON layer's depth limit bounds the nesting.
// Dates are read with the decoder's date strategy. A top-level null gives none.
//
// Reads exactly what JsonProject::decode reads from the parsed text, with the same errors, each
// naming the path to the offending value ("Root.Childs[2].Type"); the first error stops the
// reading. Two differences: of a key given twice in one object, the parsed text keeps only the
// later value, while this reader also judges the earlier one, so a bad earlier value refuses
// the document here; and the text is parsed by the JSON layer's document parser
// (saxParseDocument), whose not-JSON errors name the problem in its own words, and which also
// refuses a NUL byte after the value.
//
// A text of kLeastLengthReadInRuns bytes or more is read in runs of task-list elements, side by
// side (readProjectDocumentInRuns); one that cannot be read that way, bad text above all, is read
// again whole, which says exactly what is wrong.
std::optional<JsonProject> readProjectDocument(std::string_view text,
                                               const platform::json::Decoder& decoder);

inline constexpr std::size_t kLeastLengthReadInRuns = std::size_t{1} << 20;

// Reads the document in one go on the calling thread, however long it is.
std::optional<JsonProject> readProjectDocumentWhole(std::string_view text,
                                                    const platform::json::Decoder& decoder);

// Reads the document as readProjectDocument does, in runs of task-list elements of about `grain`
// bytes (platform::json::splitIntoElementRuns), each run read on a thread of its own and the rest
// of the text around them afterwards. None when the text is not read that way: too little of it
// lies in runs, or anything about it fails, including some text the whole reading does read (a
// number only the general reader takes). What it does read is what the whole reading reads.
std::optional<std::optional<JsonProject>> readProjectDocumentInRuns(
    std::string_view text, const platform::json::Decoder& decoder, std::size_t grain);

}  // namespace jsonRecord
