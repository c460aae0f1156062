#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json/ElementRuns.h"

namespace {

using platform::json::ElementRun;
using platform::json::splitIntoElementRuns;

// Each run as its text, then its depth and key.
struct WrittenRun {
    std::string text;
    std::size_t depth;
    std::string key;

    bool operator==(const WrittenRun&) const = default;
};

void PrintTo(const WrittenRun& run, std::ostream* out) {
    *out << run.key << "@" << run.depth << ": " << run.text;
}

std::vector<WrittenRun> written(std::string_view text, std::size_t grain) {
    std::vector<WrittenRun> runs;
    for (const ElementRun& run : splitIntoElementRuns(text, grain)) {
        runs.push_back({std::string(text.substr(run.span.begin, run.span.end - run.span.begin)),
                        run.depth, std::string(run.key)});
    }
    return runs;
}

TEST(ElementRuns, PickTheShortObjectsOfLongArraysOutsideStrings) {
    struct Row {
        const char* text;
        std::size_t grain;
        std::vector<WrittenRun> runs;
    };
    const std::string deep =
        std::string(513, '[') + R"({"a": 1}, {"b": 2})" + std::string(513, ']');
    const Row rows[] = {
        {R"({"Childs": [{"Uid": 1}, {"Uid": 2}]})",
         20,
         {{R"({"Uid": 1}, {"Uid": 2})", 2, "Childs"}}},
        // An array no longer than the grain is left whole, and so is everything in it.
        {R"({"Childs": [{"Uid": 1}, {"Uid": 2}]})", 25, {}},
        // A run ends once the grain long; elements within an element are never picked.
        {R"([{"a": [{}, {}]}, {"b": 1}, {"c": 2}])",
         16,
         {{R"({"a": [{}, {}]}, {"b": 1})", 1, ""}, {R"({"c": 2})", 1, ""}}},
        // Values that are not objects are no elements to read apart, and break no run.
        {R"([{"x": 1}, 2, "{", [], {"y": 2}])", 10, {{R"({"x": 1}, 2, "{", [], {"y": 2})", 1, ""}}},
        // Elements of two arrays are two runs, each with its depth and key.
        {R"({"p": [{"i": 1}, {"i": 2}], "q": {"r": [{"j": 3}, {"k": 4}]}})",
         12,
         {{R"({"i": 1}, {"i": 2})", 2, "p"}, {R"({"j": 3}, {"k": 4})", 3, "r"}}},
        // Brackets, quotes and backslashes in strings and keys are text.
        {R"({"k\"[": [{"s": "}]\"{"}, {"t": "\\"}, {"u": "[\\\"}"}]})",
         20,
         {{R"({"s": "}]\"{"}, {"t": "\\"})", 2, R"(k\"[)"}, {R"({"u": "[\\\"}"})", 2, R"(k\"[)"}}},
        // Line breaks and white space anywhere between values.
        {"{\r\n \"Childs\" :\n\t[ {\"a\":1} ,\n {\"b\":2}\n ]\n}",
         12,
         {{"{\"a\":1} ,\n {\"b\":2}", 2, "Childs"}}},
        // Brackets that do not pair give nothing to read apart.
        {R"({"Childs": [{"Uid": 1}, {"Uid": 2}])", 12, {}},
        {R"({"Childs": [{"Uid": 1}, {"Uid": 2}}})", 12, {}},
        {R"({"Childs": [{"Uid": 1}, {"Uid": 2}]}])", 12, {}},
        {"", 12, {}},
        // Nor does nesting deeper than documents may go, however long the rest.
        {deep.c_str(), 12, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(written(row.text, row.grain), row.runs);
    }
}

// A text of many lines is looked at in pieces on several threads, and what pairs across
// pieces is found all the same: the runs' elements are exactly the groups, in order.
TEST(ElementRuns, FindTheElementsOfALongTextWhereverItIsCut) {
    nlohmann::json groups = nlohmann::json::array();
    for (int group = 0; group < 300; ++group) {
        nlohmann::json tasks = nlohmann::json::array();
        for (int task = 0; task < 20; ++task) {
            tasks.push_back({{"Uid", group * 100 + task},
                             {"Name", "Task \"" + std::to_string(task) + "\" {[\\"},
                             {"Res", {{{"Pid", 1}, {"WL", 100}}}}});
        }
        groups.push_back({{"Uid", group}, {"Childs", tasks}});
    }
    const nlohmann::json document = {{"Root", {{"Uid", 0}, {"Childs", groups}}}};
    for (const int indent : {2, -1}) {
        SCOPED_TRACE(indent);
        const std::string text = document.dump(indent);
        const std::size_t groupLength = groups[0].dump(indent).size();
        const std::size_t grain = groupLength * 2;
        const std::vector<ElementRun> runs = splitIntoElementRuns(text, grain);
        // Two groups a run, but where a piece starts the next piece's first elements may join
        // the run before: one run fewer a piece at the most.
        const std::size_t pieces = std::max(std::thread::hardware_concurrency(), 1U);
        EXPECT_LE(runs.size(), groups.size() / 2);
        EXPECT_GE(runs.size() + pieces, groups.size() / 2);
        std::size_t group = 0;
        for (const ElementRun& run : runs) {
            EXPECT_EQ(run.depth, 3u);
            EXPECT_EQ(run.key, "Childs");
            EXPECT_LT(run.span.end - run.span.begin, 3 * grain);
            const auto elements = nlohmann::json::parse(
                "[" + text.substr(run.span.begin, run.span.end - run.span.begin) + "]");
            for (const nlohmann::json& element : elements) {
                ASSERT_LT(group, groups.size());
                EXPECT_EQ(element, groups[group++]);
            }
        }
        EXPECT_EQ(group, groups.size());
    }
    // Nested deeper than documents may go, one bracket a line: nothing, wherever pieces start.
    std::string deep;
    for (int level = 0; level < 513; ++level) {
        deep += "[\n";
    }
    deep += document.dump(2);
    for (int level = 0; level < 513; ++level) {
        deep += "\n]";
    }
    EXPECT_TRUE(splitIntoElementRuns(deep, groups[0].dump(2).size() * 2).empty());
}

}  // namespace
