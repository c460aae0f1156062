#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "platform/json/ElementRuns.h"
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
// refuses a NUL byte after the value. One thread reads it all, however long the text is.
std::optional<JsonProject> readProjectDocument(std::string_view text,
                                               const platform::json::Decoder& decoder);

// Where a run of task-list elements left out of a reading stands: in the task list of `parent`
// (of the root for null, so that the place holds wherever the document is moved), after its
// first `before` elements.
struct TaskRunPlace {
    const JsonTask* parent;
    std::size_t before;
};

// A document read with runs left out, and where each run stands, in the order of the runs.
struct ProjectDocumentAroundRuns {
    JsonProject document;
    std::vector<TaskRunPlace> places;
};

// Reads the document as readProjectDocument does, leaving out `runs`
// (platform::json::splitIntoElementRuns) for readTaskRun. None when the text is not read that
// way: a run that is no run of task-list elements, a root or task list holding runs given again
// under a later key, a top-level null. DecodingErrors pass through.
std::optional<ProjectDocumentAroundRuns> readProjectDocumentAroundRuns(
    std::string_view text, std::span<const platform::json::ElementRun> runs,
    const platform::json::Decoder& decoder);

// Appends the tasks of the run's elements to `tasks`, as the whole reading reads them there;
// false when they cannot be read apart. DecodingErrors pass through. Readers of several runs at
// once share `decoder` and take `dateLock` to read a date with it.
bool readTaskRun(std::string_view text, const platform::json::ElementRun& run,
                 const platform::json::Decoder& decoder, std::mutex& dateLock,
                 std::vector<JsonTask>& tasks);

}  // namespace jsonRecord
