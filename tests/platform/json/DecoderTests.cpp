/*
 * Tests the JSON Decoder: which typed member reads succeed or fail, what a DecodingError reports
 * (kind, coding path, expected type, missing key, a bounded excerpt of a huge token), round trips
 * through the Encoder, and types that read themselves from a Value or straight from the text.
 * Table rows for typed reads all decode the same type, Probe, whose static decode runs the reader
 * that readMember stores in the file-level probeReader, so each row chooses its own target type.
 * Results and errors are compared as text: a decoded value, or the error kind's name from
 * kindName, so one string column holds both.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"
#include "platform/json/DocumentSaxParse.h"
#include "platform/json/EventsIgnored.h"
#include "platform/json/Records.h"
#include "platform/json/SaxParse.h"
#include "platform/json/Value.h"
#include "support/UtcDate.h"

namespace {

using namespace platform::json;
using Kind = DecodingError::Kind;

// Gives each kind the text the tables expect, so a row can expect either a value or a failure in
// the same string.
std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::typeMismatch:
            return "type mismatch";
        case Kind::valueNotFound:
            return "value not found";
        case Kind::keyNotFound:
            return "key not found";
        case Kind::dataCorrupted:
            return "data corrupted";
    }
    // Reached only for a kind value none of the four cases names.
    return "?";
}

using MemberReader = std::function<std::string(const ObjectReader&)>;

// The reader the probe below applies; set by readMember for one decode call.
const MemberReader* probeReader = nullptr;

// Reads nothing itself: it turns the top-level value into an object reader and hands it to the
// reader probeReader points at, so a top-level array such as [1] fails before any member is read.
struct Probe {
    std::string result;
    static Probe decode(const Value& value) { return Probe{(*probeReader)(value.object())}; }
};

// Reads the member "v" of `json` with `read` and answers what came out, or the error's kind.
std::string readMember(const std::string& json, const MemberReader& read) {
    // Probe::decode is static and has no other way to reach `read`. The pointer is left pointing
    // at `read` after the call returns, so it is only meaningful while this call runs.
    probeReader = &read;
    try {
        return Decoder().decode<Probe>(json).result;
    } catch (const DecodingError& error) {
        return kindName(error.kind());
    }
}

// Builds a reader that decodes member "v" as T and writes it as text: an optional string as its
// value or "none", a string as it is, a bool as true or false, and numbers through std::to_string,
// so float rows expect std::to_string output, with its six decimals.
template <class T>
MemberReader as() {
    return [](const ObjectReader& object) {
        const T value = object.decode<T>("v");
        if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            return value.value_or("none");
        } else if constexpr (std::is_same_v<T, std::string>) {
            return value;
        } else if constexpr (std::is_same_v<T, bool>) {
            return std::string(value ? "true" : "false");
        } else {
            return std::to_string(value);
        }
    };
}

// Whole-number reads take a number written with a fraction or exponent only when it is an exact
// whole number in range: 3.0 and 1e2 read, 3.7 and 1e30 do not, and 9007199254740991.0 (2^53−1)
// reads while 9007199254740993.0 is refused. Values outside the target type (300 as int8, -1 as
// uint32) are data corrupted; a JSON value of another kind is a type mismatch; null where a value
// is needed is value not found; an absent key is key not found; an optional reads both null and
// absence as none.
TEST(DecoderTest, TypedReadsAreStrict) {
    struct Row {
        const char* json;
        MemberReader read;
        std::string expected;
    };
    const Row rows[] = {
        {R"({"v": 3})", as<std::int64_t>(), "3"},
        {R"({"v": 3.0})", as<std::int64_t>(), "3"},
        {R"({"v": 1e2})", as<int>(), "100"},
        {R"({"v": -9223372036854775808})", as<std::int64_t>(), "-9223372036854775808"},
        {R"({"v": 3.7})", as<std::int64_t>(), "data corrupted"},
        {R"({"v": 9223372036854775808})", as<std::int64_t>(), "data corrupted"},
        {R"({"v": 1e30})", as<std::int64_t>(), "data corrupted"},
        {R"({"v": 9007199254740991.0})", as<std::int64_t>(), "9007199254740991"},
        {R"({"v": 9007199254740993.0})", as<std::int64_t>(), "data corrupted"},
        {R"({"v": -9223372036854775809})", as<std::int64_t>(), "data corrupted"},
        {R"({"v": 18446744073709551616})", as<std::uint64_t>(), "data corrupted"},
        {R"({"v": 300})", as<std::int8_t>(), "data corrupted"},
        {R"({"v": -1})", as<std::uint32_t>(), "data corrupted"},
        {R"({"v": 18446744073709551615})", as<std::uint64_t>(), "18446744073709551615"},
        {R"({"v": "3"})", as<std::int64_t>(), "type mismatch"},
        {R"({"v": true})", as<bool>(), "true"},
        {R"({"v": 1})", as<bool>(), "type mismatch"},
        {R"({"v": "true"})", as<bool>(), "type mismatch"},
        {R"({"v": 5})", as<std::string>(), "type mismatch"},
        {R"({"v": "a\/b"})", as<std::string>(), "a/b"},
        {R"({"v": 1e39})", as<float>(), "data corrupted"},
        {R"({"v": 3.4028235e38})", as<float>(), std::to_string(3.4028235e38f)},
        {R"({"v": 1e39})", as<double>(), std::to_string(1e39)},
        {R"({"v": "1.5"})", as<double>(), "type mismatch"},
        {R"({"v": null})", as<std::string>(), "value not found"},
        {R"({"w": 1})", as<std::string>(), "key not found"},
        {R"({"v": null})", as<std::optional<std::string>>(), "none"},
        {R"({})", as<std::optional<std::string>>(), "none"},
        {R"([1])", as<std::string>(), "type mismatch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(readMember(row.json, row.read), row.expected);
    }
}

// The second child's Uid is a string, so the error should point at Childs[1].Uid, name Int64 as
// the type wanted, and quote the bad value with its quotes.
TEST(DecoderTest, AnErrorNamesThePathTheValueAndTheExpectedType) {
    const std::string json = R"({"Uid":1,"Name":"Root","Work":1,"Cost":1,"Done":false,
        "Start":"2024-01-01T00:00:00Z","Childs":[
          {"Uid":2,"Name":"a","Work":1,"Cost":1,"Done":false,"Start":"2024-01-01T00:00:00Z"},
          {"Uid":"three","Name":"b","Work":1,"Cost":1,"Done":false,"Start":"2024-01-01T00:00:00Z"}
        ]})";
    try {
        static_cast<void>(Decoder().decode<TaskRecord>(json));
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
        EXPECT_EQ(describe(error.codingPath()), "Childs[1].Uid");
        EXPECT_EQ(error.expectedType(), "Int64");
        EXPECT_NE(error.localizedDescription().find("\"three\""), std::string::npos)
            << error.localizedDescription();
    }

    // Uid is present and Name is the first missing member reported; the path is empty because the
    // key is missing from the root object itself.
    try {
        static_cast<void>(Decoder().decode<TaskRecord>(R"({"Uid":1})"));
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::keyNotFound);
        EXPECT_EQ(error.missingKey(), "Name");
        EXPECT_TRUE(error.codingPath().empty());
    }
}

TEST(DecoderTest, RoundTripOfARecordTree) {
    // Values chosen to test the encoding: a slash and a non-ASCII letter in strings, a float with
    // no exact binary form, the largest float, negative zero, dates at the edges of a day and
    // decades apart, an absent optional and two nested children.
    TaskRecord child{
        2,           "Child/1", "n\u00e9", 0.1f, 1234.5678, true, utcDate(2030, 12, 31, 23, 59, 59),
        std::nullopt};
    const TaskRecord root{1,    "Root", std::nullopt,        3.4028235e38f,
                          -0.0, false,  utcDate(1990, 1, 1), std::vector<TaskRecord>{child, child}};
    // Both formattings must decode back to a record equal to the root; the encoded text goes into
    // the failure message.
    for (const Formatting formatting : {Formatting::compact, Formatting::pretty}) {
        const std::string text = Encoder(DateEncodingStrategy::iso8601(), formatting).encode(root);
        EXPECT_EQ(Decoder().decode<TaskRecord>(text), root) << text;
    }
}

TEST(DecoderTest, FragmentsArraysAndMalformedText) {
    const Decoder decoder;
    // Top-level fragments decode, not just objects: null into an optional, a bare number with
    // blanks around it, and bytes as well as text.
    EXPECT_EQ(decoder.decode<std::optional<TaskRecord>>("null"), std::nullopt);
    EXPECT_EQ(decoder.decode<int>(" 3 "), 3);
    EXPECT_EQ(decoder.decode<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
    const std::vector<std::uint8_t> bytes{'[', ']'};
    EXPECT_TRUE(decoder.decode<std::vector<int>>(bytes).empty());

    struct Row {
        const char* name;
        std::string text;
    };
    // Every row fails as data corrupted even though the target is an optional vector: the optional
    // accepts null, not malformed text. The last row nests one bracket beyond
    // kMaximumNestingDepth.
    const Row rows[] = {
        {"empty", ""},
        {"trailing text", "[1] x"},
        {"bad literal", "[tru]"},
        {"invalid UTF-8 in a string", "[\"\xc3\"]"},
        {"number overflow", "[1e999]"},
        {"nested too deeply",
         std::string(kMaximumNestingDepth + 1, '[') + std::string(kMaximumNestingDepth + 1, ']')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            static_cast<void>(decoder.decode<std::optional<std::vector<int>>>(row.text));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::dataCorrupted);
        }
    }
    // Nesting exactly kMaximumNestingDepth deep parses, so the limit is inclusive.
    EXPECT_NO_THROW(
        ParsedJson(std::string(kMaximumNestingDepth, '[') + std::string(kMaximumNestingDepth, ']')))
        << "the limit itself is allowed";
}

// A token as long as the text would otherwise be quoted whole, and copied at every step up to
// the caller.
TEST(DecoderTest, AnErrorQuotesAnExcerptOfAHugeTokenOnly) {
    // huge is one MiB of digits; shown is what the message must contain: 39 of those digits
    // followed by an ellipsis.
    const std::string huge(std::size_t{1} << 20, '7');
    const std::string shown = std::string(39, '7') + "...";
    const Decoder isoDates;
    // A fixed-pattern formatter sends the last row through the formatted-date path, not the ISO
    // 8601 one the first decoder uses.
    const Decoder formattedDates(DateDecodingStrategy::formatted(
        std::make_shared<const platform::DateFormatter>("yyyy-MM-dd", "en_US_POSIX")));
    struct Row {
        const char* name;
        std::function<void()> decode;
    };
    // Each row puts the huge token where reading fails in a different way: a fraction with no
    // digits, a raw control character, a bad escape, a string never closed, and a string that is
    // no date under either strategy.
    const Row rows[] = {
        {"a number without its fraction",
         [&] { static_cast<void>(isoDates.decode<std::vector<double>>("[" + huge + ".x]")); }},
        {"a text with a control character",
         [&] {
             static_cast<void>(isoDates.decode<std::vector<std::string>>("[\"" + huge + "\x01\"]"));
         }},
        {"a text with a bad escape",
         [&] {
             static_cast<void>(isoDates.decode<std::vector<std::string>>("[\"" + huge + "\\x\"]"));
         }},
        {"a text without its end",
         [&] { static_cast<void>(isoDates.decode<std::vector<std::string>>("[\"" + huge)); }},
        {"a date that is none",
         [&] { static_cast<void>(isoDates.decode<platform::Date>("\"" + huge + "\"")); }},
        {"a date not in the format",
         [&] { static_cast<void>(formattedDates.decode<platform::Date>("\"" + huge + "\"")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.decode();
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::dataCorrupted);
            // Neither the description nor the underlying error may grow with the token; 300 bytes
            // is far below the MiB token.
            EXPECT_LT(error.localizedDescription().size(), 300u);
            EXPECT_LT(error.underlyingError().value_or("").size(), 300u);
            EXPECT_NE(error.localizedDescription().find(shown), std::string::npos)
                << error.localizedDescription().substr(0, 300);
        }
    }
}

TEST(DecoderTest, ObjectWhereAnArrayIsExpectedIsATypeMismatch) {
    try {
        static_cast<void>(Decoder().decode<std::vector<TaskRecord>>(R"({"Uid":1})"));
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
    }
}

// Counts the members of the top-level object while the text streams past, keeping nothing.
struct MemberCount {
    std::size_t members = 0;

    // The Decoder hands this type the raw text instead of a Value, so it walks it with a SAX
    // handler and builds no tree. depth counts arrays as well as objects, so only keys at depth 1
    // are counted: in the test text a and d count, while b (depth 2) and e (depth 3) do not.
    static MemberCount decodeFromText(std::string_view text, const Decoder&) {
        struct Counter : nlohmann::json_sax<nlohmann::json> {
            std::size_t depth = 0;
            std::size_t members = 0;
            bool null() override { return true; }
            bool boolean(bool) override { return true; }
            bool number_integer(number_integer_t) override { return true; }
            bool number_unsigned(number_unsigned_t) override { return true; }
            bool number_float(number_float_t, const string_t&) override { return true; }
            bool string(string_t&) override { return true; }
            bool binary(binary_t&) override { return true; }
            bool start_object(std::size_t) override {
                ++depth;
                return true;
            }
            bool key(string_t&) override {
                members += depth == 1 ? 1 : 0;
                return true;
            }
            bool end_object() override {
                --depth;
                return true;
            }
            bool start_array(std::size_t) override {
                ++depth;
                return true;
            }
            bool end_array() override {
                --depth;
                return true;
            }
            bool parse_error(std::size_t, const std::string&,
                             const nlohmann::detail::exception&) override {
                // Returning false stops the walk at the first error; the unfinished text test
                // below expects that to reach the caller as a DecodingError.
                return false;
            }
        } counter;
        // Counter does nothing about depth, yet the test expects one bracket beyond
        // kMaximumNestingDepth to throw, so saxParse keeps the nesting limit itself.
        saxParse(text, counter);
        return MemberCount{counter.members};
    }
};

TEST(DecoderTest, ATypeMayReadItselfFromTheTextWithTheDepthLimitKept) {
    EXPECT_EQ(Decoder().decode<MemberCount>(R"({"a":{"b":1,"c":2},"d":[{"e":3}]})").members, 2u);
    EXPECT_THROW(static_cast<void>(
                     Decoder().decode<MemberCount>(std::string(kMaximumNestingDepth + 1, '[') +
                                                   std::string(kMaximumNestingDepth + 1, ']'))),
                 DecodingError);
    EXPECT_THROW(static_cast<void>(Decoder().decode<MemberCount>("{\"a\":")), DecodingError);
}

// Reads every member of an object as a whole number, under whatever key.
struct WholeNumbersByKey {
    // Reads each member as Int64, so any member holding something else fails with a type mismatch
    // at its key; with a huge key, that error is what must stay short.
    static WholeNumbersByKey decode(const Value& value) {
        const ObjectReader object = value.object();
        for (const std::string& key : object.keys()) {
            static_cast<void>(object.decode<std::int64_t>(key));
        }
        return {};
    }
};

// Tokens of every kind as long as a large answer or document: whatever the reader, the error
// quotes an excerpt of the token, not the token.
TEST(DecoderTest, AnErrorQuotesAnExcerptOfEveryKindOfHugeToken) {
    // 200 MiB per token, built once and reused in every row.
    const std::size_t size = std::size_t{200} << 20;
    const std::string digits(size, '1');
    const std::string letters(size, 'x');
    const struct Row {
        const char* name;
        std::string text;
    } rows[] = {
        {"a number too large for a double", "[" + digits + "]"},
        {"a number without its fraction", "[" + digits + ".]"},
        {"a text with a control character", "[\"" + letters + "\x01\"]"},
        {"a key whose value is of another type", "{\"" + letters + "\": \"text\"}"},
        {"a literal that runs on", "[true" + letters + "]"},
        {"a literal that is none", "[" + letters + "]"},
    };
    // Shared by both readers, so the same bounds hold for the Decoder and for the document reader.
    const auto check = [](const DecodingError& error) {
        EXPECT_LT(error.localizedDescription().size(), 300u)
            << error.localizedDescription().substr(0, 300);
        EXPECT_LT(error.underlyingError().value_or("").size(), 300u);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            static_cast<void>(Decoder().decode<WholeNumbersByKey>(row.text));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            check(error);
        }
        // The reader of whole documents hands some of these to the parser above; it reads the
        // one with a key of another type.
        try {
            EventsIgnored ignored;
            // There is no failure for a row this reader accepts: the key row is well-formed JSON
            // and is refused only by WholeNumbersByKey, so only an error that is thrown is
            // checked.
            static_cast<void>(saxParseDocument(row.text, ignored));
        } catch (const DecodingError& error) {
            check(error);
        }
    }
}

}  // namespace
