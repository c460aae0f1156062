#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "platform/json/BlankDropping.h"

namespace {

using platform::json::BlankDropping;

// The text as kept when it arrives in runs of `runSize` bytes.
std::string condensedInRuns(std::string text, std::size_t runSize) {
    BlankDropping dropping;
    std::string kept;
    for (std::size_t at = 0; at < text.size(); at += runSize) {
        const std::span<char> run =
            std::span(text).subspan(at, std::min(runSize, text.size() - at));
        kept.append(run.data(), dropping.condense(run));
    }
    return kept;
}

// The value the text reads as, in its compact form with its keys in order; none when it is
// not JSON.
std::optional<std::string> valueOf(const std::string& text) {
    try {
        return nlohmann::ordered_json::parse(text).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// What is kept of a whole text, and that the text reads the same kept in runs of any size:
// the same value, or not JSON when it was not.
TEST(BlankDroppingTest, KeepsTheTokensAndWhatTheyRead) {
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } rows[] = {
        {"pretty text", "{\n  \"a\" : [\n    1,\n    2\n  ],\r\n\t\"b\" : {}\n}\n",
         R"({"a":[1,2],"b":{}})"},
        {"blanks inside strings", R"([ "a  b" , " " ])", R"(["a  b"," "])"},
        {"escaped quotes and backslashes", R"([ "c\" d" , "\\" , "e" ])", R"(["c\" d","\\","e"])"},
        {"numbers and literals before brackets", "[ 1 , true \n, null ]", "[1,true,null]"},
        {"two numbers", "[1   2]", "[1 2]"},
        {"a literal cut in two", "[tr  ue]", "[tr ue]"},
        {"a number and a literal", "[ -1 \n false ]", "[-1 false]"},
        {"a number cut by its sign", "[1 -2]", "[1 -2]"},
        {"a key and its value with no colon", R"({"a" 1})", R"({"a"1})"},
        {"a string without its end", "[ \"a b ", "[\"a b "},
        {"a byte-order mark first", "\xEF\xBB\xBF {}", "\xEF\xBB\xBF{}"},
        {"blanks before a byte-order mark", " \xEF\xBB\xBF{}", " \xEF\xBB\xBF{}"},
        {"blanks alone: no token shows the first is not needed", " \n\t\r ", " "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(condensedInRuns(row.text, row.text.size() + 1), row.kept);
        for (std::size_t runSize = 1; runSize <= row.text.size(); ++runSize) {
            SCOPED_TRACE(runSize);
            EXPECT_EQ(valueOf(condensedInRuns(row.text, runSize)), valueOf(row.text));
        }
    }
}

}  // namespace
