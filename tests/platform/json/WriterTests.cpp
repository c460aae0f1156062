/*
 * Tests the JSON encoder on task trees. It checks compact and pretty text, small fragments,
 * floating numbers that read back unchanged, and encoding errors that name the path of the bad
 * value. It also checks text handed out in pieces and the nesting limit. sampleTree builds the
 * shared record; wideTree widens it, and the error tests damage one of its values.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json/Records.h"
#include "platform/json/Value.h"
#include "platform/json/Writer.h"
#include "support/UtcDate.h"

namespace {

using namespace platform::json;

// A root with one child. The root's note holds a quote, a newline and a non-ASCII letter, to
// exercise escaping. The child has no note, and a slash in its name.
TaskRecord sampleTree() {
    TaskRecord child{2,
                     "Design/Build",
                     std::nullopt,
                     0.1f,
                     2.5,
                     true,
                     utcDate(2024, 5, 11, 8, 30),
                     std::vector<TaskRecord>{}};
    return TaskRecord{1,    "Root", "\"quoted\"\n\u00e9", 8.0f,
                      1e-5, false,  utcDate(2024, 5, 1),  std::vector<TaskRecord>{child}};
}

TEST(WriterTest, CompactTextKeepsTheKeyOrderAndEscapesSlashes) {
    EXPECT_EQ(Encoder().encode(sampleTree()),
              R"({"Uid":1,"Name":"Root","Note":"\"quoted\"\n)"
              "\u00e9"
              R"(","Work":8,"Cost":1e-05,"Done":false,"Start":"2024-05-01T00:00:00Z",)"
              R"("Childs":[{"Uid":2,"Name":"Design\/Build","Work":0.1,"Cost":2.5,"Done":true,)"
              R"("Start":"2024-05-11T08:30:00Z","Childs":[]}]})");
}

TEST(WriterTest, PrettyTextPutsOneMemberOnEachLine) {
    // Childs is nullopt here, so its key is left out, where the empty vector above gave
    // "Childs":[]. Pretty text indents two spaces a level, writes " : " between key and value, and
    // ends with no newline.
    TaskRecord leaf{3, "a/b", std::nullopt, 1.5f, 0, false, utcDate(2024, 1, 1), std::nullopt};
    EXPECT_EQ(Encoder(DateEncodingStrategy::iso8601(), Formatting::pretty)
                  .encode(std::vector<TaskRecord>{leaf}),
              "[\n"
              "  {\n"
              "    \"Uid\" : 3,\n"
              "    \"Name\" : \"a\\/b\",\n"
              "    \"Work\" : 1.5,\n"
              "    \"Cost\" : 0,\n"
              "    \"Done\" : false,\n"
              "    \"Start\" : \"2024-01-01T00:00:00Z\"\n"
              "  }\n"
              "]");
}

// Arrays nested `depth` deep around the number 1.
struct Nested {
    // Count of arrays still to open; 0 writes the number itself.
    std::size_t depth;

    void encode(Writer& writer) const {
        if (depth == 0) {
            writer.encode(1);
            return;
        }
        // Each level is one array holding the next, so Nested{300} is 300 arrays around the 1.
        writer.encodeArray([this](ArrayWriter& array) { array.encode(Nested{depth - 1}); });
    }
};

// Lines nested hundreds of levels deep are indented as the 16th level is: the text stays a few
// times what it holds however deep its values.
TEST(WriterTest, PrettyTextIndentsNoDeeperThanTheSixteenthLevel) {
    const std::string text =
        Encoder(DateEncodingStrategy::iso8601(), Formatting::pretty).encode(Nested{300});
    std::vector<std::size_t> indents;
    // A line ends at the next newline, or at the end of the text for the last one. Its indent is
    // the count of leading spaces.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        indents.push_back(text.find_first_not_of(' ', start) - start);
        start = end + 1;
    }
    ASSERT_EQ(indents.size(), 601U);
    EXPECT_EQ(indents[3], 6U);
    EXPECT_EQ(indents[16], 32U);
    EXPECT_EQ(indents[17], 32U);
    EXPECT_EQ(indents[300], 32U) << "the number";
    EXPECT_EQ(indents[600 - 16], 32U);
    EXPECT_EQ(indents[600 - 3], 6U);
    EXPECT_EQ(indents[600], 0U);
}

TEST(WriterTest, FragmentsAndControlCharacters) {
    const Encoder encoder;
    EXPECT_EQ(encoder.encode(std::optional<int>()), "null");
    EXPECT_EQ(encoder.encode(-42), "-42");
    EXPECT_EQ(encoder.encode(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(encoder.encode(std::string("\x01\t\x7f")), "\"\\u0001\\t\x7f\"");
    EXPECT_EQ(encoder.encode(std::vector<int>{}), "[]");
}

// Written floating numbers read back as the same floating numbers, the sign of zero included:
// "-0" would read back as the whole number 0.
TEST(WriterTest, FloatingNumbersReadBackAsThemselves) {
    const Encoder encoder;
    const Decoder decoder;
    // -0.0 == 0.0 holds, so the signbit check is what catches a lost sign. 5e-324 is the smallest
    // subnormal double. Encoding the value read back must give the same text.
    for (const double value : {-0.0, 0.0, 0.1, -2.5, 1e300, 5e-324, 8.0}) {
        SCOPED_TRACE(value);
        const std::string text = encoder.encode(value);
        const auto read = decoder.decode<double>(text);
        EXPECT_EQ(read, value);
        EXPECT_EQ(std::signbit(read), std::signbit(value));
        EXPECT_EQ(encoder.encode(read), text);
    }
    // 3.4028235e38f is the largest finite float. Floats are encoded from float, so they read back
    // as float exactly.
    for (const float value : {-0.0f, 0.1f, 3.4028235e38f}) {
        SCOPED_TRACE(value);
        const auto read = decoder.decode<float>(encoder.encode(value));
        EXPECT_EQ(read, value);
        EXPECT_EQ(std::signbit(read), std::signbit(value));
    }
    // Only negative zero keeps a ".0"; any other whole value is written without a fraction, as 8.0
    // is.
    EXPECT_EQ(encoder.encode(-0.0f), "-0.0");
    EXPECT_EQ(encoder.encode(8.0), "8");
}

// Each row damages one value of sampleTree. The encoder must throw EncodingError, whose coding
// path, through describe, names that member. Keys are joined by dots and array indices are put in
// brackets.
TEST(WriterTest, ValuesJsonCannotHoldAreErrorsThatNameTheirPath) {
    struct Row {
        const char* name;
        TaskRecord record;
        const char* path;
    };
    TaskRecord nanWork = sampleTree();
    (*nanWork.childs)[0].work = std::nanf("");
    TaskRecord infiniteCost = sampleTree();
    infiniteCost.cost = std::numeric_limits<double>::infinity();
    TaskRecord badText = sampleTree();
    (*badText.childs)[0].name = "caf\xc3";  // cut inside a character
    TaskRecord surrogate = sampleTree();
    surrogate.name = "\xed\xa0\x80";  // an encoded surrogate is not UTF-8
    const Row rows[] = {
        {"not-a-number float", nanWork, "Childs[0].Work"},
        {"infinite double", infiniteCost, "Cost"},
        {"truncated character", badText, "Childs[0].Name"},
        {"surrogate", surrogate, "Name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            // Reaching ADD_FAILURE means the encode did not throw; the cast only drops its result.
            static_cast<void>(Encoder().encode(row.record));
            ADD_FAILURE() << "encoded";
        } catch (const EncodingError& error) {
            EXPECT_EQ(describe(error.codingPath()), row.path);
        }
    }
}

// A wide tree of many members, for texts long enough to come in many pieces.
TaskRecord wideTree(int children) {
    TaskRecord tree = sampleTree();
    for (int number = 0; number < children; ++number) {
        // Each added child copies the first one, with uid set to number and a name of 0 to 60 x's
        // (number % 7 · 10). Items thus differ in length, and the tree ends with 301 children.
        TaskRecord child = (*tree.childs)[0];
        child.uid = number;
        child.name = std::string(static_cast<std::size_t>(number % 7) * 10, 'x');
        tree.childs->push_back(child);
    }
    return tree;
}

// The pieces make the whole text, in order, whatever their size; each ends before a member or
// element once the size is reached, so none is much longer than asked; none is empty.
TEST(WriterTest, TextInPiecesIsTheWholeText) {
    // Piece sizes run from one byte, where every boundary cuts, up to twice the whole text, which
    // must come as a single piece.
    const TaskRecord tree = wideTree(300);
    for (const Formatting formatting : {Formatting::compact, Formatting::pretty}) {
        const Encoder encoder(DateEncodingStrategy::iso8601(), formatting);
        const std::string whole = encoder.encode(tree);
        for (const std::size_t pieceSize :
             {std::size_t{1}, std::size_t{64}, std::size_t{4096}, whole.size(), whole.size() * 2}) {
            SCOPED_TRACE(pieceSize);
            std::vector<std::string> pieces;
            encoder.encodeInPieces(tree, pieceSize,
                                   [&](std::string_view piece) { pieces.emplace_back(piece); });
            std::string joined;
            for (const std::string& piece : pieces) {
                EXPECT_FALSE(piece.empty());
                // The longest item of the tree is well under 200 bytes.
                EXPECT_LT(piece.size(), pieceSize + 200);
                joined += piece;
            }
            EXPECT_EQ(joined, whole);
            // There is more than one piece exactly when the size asked for is below the length of
            // the whole text.
            EXPECT_EQ(pieces.size() > 1, pieceSize < whole.size());
        }
    }
}

// A value that cannot be written stops the pieces with the error of the whole text; what the
// taker throws stops the encoding at once and is passed on.
TEST(WriterTest, TextInPiecesStopsAtTheFirstFailure) {
    // The original child sits at index 0, so the last added one is Childs[300]. Its NaN comes
    // late, after some pieces have already been handed out but before the whole text is.
    TaskRecord badAtTheEnd = wideTree(300);
    badAtTheEnd.childs->back().work = std::nanf("");
    std::size_t handedOut = 0;
    try {
        Encoder().encodeInPieces(badAtTheEnd, 256,
                                 [&](std::string_view piece) { handedOut += piece.size(); });
        ADD_FAILURE() << "encoded";
    } catch (const EncodingError& error) {
        EXPECT_EQ(describe(error.codingPath()), "Childs[300].Work");
    }
    EXPECT_GT(handedOut, 0U);
    EXPECT_LT(handedOut, Encoder().encode(wideTree(300)).size());

    // The taker throws Full on its first piece. Full comes out unwrapped, and calls == 1 shows
    // that no later piece is handed over.
    struct Full {};
    int calls = 0;
    EXPECT_THROW(Encoder().encodeInPieces(wideTree(300), 256,
                                          [&](std::string_view) {
                                              ++calls;
                                              throw Full{};
                                          }),
                 Full);
    EXPECT_EQ(calls, 1);
}

TEST(WriterTest, NestingBeyondTheLimitIsAnError) {
    TaskRecord deep{0, "leaf", std::nullopt, 0, 0, false, {}, std::nullopt};
    // Each wrap adds an object and its Childs array around the previous record.
    // kMaximumNestingDepth wraps thus nest more than that many levels.
    for (std::size_t level = 0; level < kMaximumNestingDepth; ++level) {
        deep = TaskRecord{0, "", std::nullopt, 0, 0, false, {}, std::vector<TaskRecord>{deep}};
    }
    EXPECT_THROW(static_cast<void>(Encoder().encode(deep)), EncodingError);
}

}  // namespace
