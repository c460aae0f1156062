// A long document is read in runs of task-list elements side by side, and the rest around them
// afterwards; whatever cannot be read that way is read whole. Either way the records, and for
// bad text the error and its place, are those of the whole reading.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Json/DocumentTestSupport.h"
#include "LxOrbinDocument/Json/JsonDocumentReader.h"
#include "platform/foundation/DateContext.h"
#include "platform/json/CodingError.h"

namespace {

using namespace document_test;
using platform::json::DecodingError;

using TaskText = std::function<std::string(int group, int task)>;

std::string plainTask(int group, int task) {
    const std::string uid = std::to_string(group * 1000 + task + 1);
    return R"({"Uid": )" + uid + R"(, "Type": 0, "Name": "Task )" + uid +
           R"(", "Start": "2024-03-0)" + std::to_string(1 + task % 9) +
           R"(T08:00:00", "Finish": "2024-04-01", "Comp": 50, "Res": [{"Pid": 1, "WL": 100}],)" +
           R"( "Cost": {"Mats": 12.5}, "Pred": [)" + std::to_string(group * 1000 + task) + "]}";
}

// `groups` groups of `tasks` tasks each, laid out in lines as the application writes
// documents, each task from `task`: the elements of a task list.
std::string groupsText(int groups, int tasks, const TaskText& task, const std::string& br) {
    std::string text;
    for (int group = 0; group < groups; ++group) {
        text += R"(    {"Uid": )" + std::to_string(group * 1000) +
                R"(, "Name": "Group", "Childs": [)" + br;
        for (int index = 0; index < tasks; ++index) {
            text += "      " + task(group, index) + (index + 1 < tasks ? "," : "") + br;
        }
        text += "    ]}" + std::string(group + 1 < groups ? "," : "") + br;
    }
    return text;
}

// A plan of those groups under the root.
std::string planText(int groups, int tasks, const TaskText& task = plainTask,
                     std::string_view lineBreak = "\n") {
    const std::string br(lineBreak);
    return "{" + br + R"(  "Uid": "P-1", "Name": "Plan",)" + br +
           R"(  "Ples": [{"Id": 1, "Nm": "Ann"}, {"Id": 2, "Nm": "Bo"}],)" + br +
           R"(  "Root": {"Uid": 0, "Type": 2, "Childs": [)" + br +
           groupsText(groups, tasks, task, br) + "  ]}" + br + "}";
}

// The plan with the task at (group, task) given by `special` instead.
TaskText plainBut(int group, int task, std::string special) {
    return [=](int atGroup, int atTask) {
        return atGroup == group && atTask == task ? special : plainTask(atGroup, atTask);
    };
}

// A grain that gives many runs of a few groups in a plan of `groups` groups.
std::size_t smallGrain(const std::string& text, int groups) {
    return text.size() / static_cast<std::size_t>(groups) * 3;
}

class DocumentInRuns : public testing::Test {
protected:
    const platform::ScopedTimeZoneAndLocale pinned_{"Europe/Berlin", "en_US"};
};

TEST_F(DocumentInRuns, ReadsWhatTheWholeReadingReads) {
    struct Row {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"groups", planText(40, 25)},
        {"one long list", planText(1, 800)},
        {"one line", planText(40, 25, plainTask, "")},
        {"CRLF", planText(40, 25, plainTask, "\r\n")},
        {"byte-order mark", "\xEF\xBB\xBF" + planText(40, 25)},
        {"strings with brackets, quotes, escapes and other scripts",
         planText(
             40, 25,
             [](int group, int task) {
                 return R"({"Uid": )" + std::to_string(group * 1000 + task + 1) +
                        R"(, "Name": "{[\"}]\\", "Note": "line\nbreak \u00e9 日本 \ud83d\ude00 \\\"[",)" +
                        R"( "url1": {"title": "]}", "url": "x"}, "Childs": []})";
             })},
        {"deeper lists", planText(40, 25,
                                  [](int group, int task) {
                                      return R"({"Uid": )" +
                                             std::to_string(group * 1000 + task + 1) +
                                             R"(, "Childs": [{"Uid": )" +
                                             std::to_string(900000 + group * 100 + task) +
                                             R"(, "Childs": [{}, {"Name": "leaf"}]}]})";
                                  })},
        {"keys nobody knows, holding objects",
         planText(
             40, 25,
             [](int group, int task) {
                 return R"({"Uid": )" + std::to_string(group * 1000 + task + 1) +
                        R"(, "Extra": [{"Childs": [{"Uid": "not read"}]}, {"a": [[{}]]}], "Childs": null})";
             })},
        // The later list replaces the earlier, runs and all.
        {"a task list given twice", R"({"Uid": "P", "Root": {"Uid": 0, "Childs": [)"
                                    "\n" +
                                        groupsText(20, 25, plainTask, "\n") +
                                        R"(], "Name": "n", "Childs": [)"
                                        "\n" +
                                        groupsText(20, 25, plainTask, "\n") + "]}}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto whole = jsonRecord::readProjectDocumentWhole(row.text, documentDecoder());
        ASSERT_TRUE(whole);
        const auto inRuns = jsonRecord::readProjectDocumentInRuns(row.text, documentDecoder(),
                                                                  smallGrain(row.text, 40));
        ASSERT_TRUE(inRuns) << "not read in runs";
        ASSERT_TRUE(*inRuns);
        EXPECT_EQ(documentText(**inRuns), documentText(*whole));
    }
}

// Text the runs cannot be read from, or should not be: the whole reading reads it.
TEST_F(DocumentInRuns, LeavesToTheWholeReadingWhatItCannotRead) {
    const std::string rows[] = {
        // Only task lists take runs; a long team is read with the rest.
        R"({"Uid": "P", "Ples": [)" +
            [] {
                std::string members;
                for (int id = 1; id <= 2000; ++id) {
                    members += std::string(id > 1 ? ",\n" : "") + R"({"Id": )" +
                               std::to_string(id) + R"(, "Nm": "Member"})";
                }
                return members;
            }() +
            "]}",
        // A number that only the general reader takes.
        planText(40, 25, plainBut(30, 2, R"({"Uid": 0e400})")),
        // Task lists where nobody reads them.
        R"({"Uid": "P", "Extra": {"Childs": [)"
        "\n" +
            groupsText(40, 25, plainTask, "\n") + "]}}",
    };
    for (const std::string& text : rows) {
        SCOPED_TRACE(text.substr(0, 120));
        const auto whole = jsonRecord::readProjectDocumentWhole(text, documentDecoder());
        EXPECT_EQ(
            jsonRecord::readProjectDocumentInRuns(text, documentDecoder(), smallGrain(text, 40)),
            std::nullopt);
        const std::string padded = text + std::string(jsonRecord::kLeastLengthReadInRuns, ' ');
        const auto read = jsonRecord::readProjectDocument(padded, documentDecoder());
        ASSERT_EQ(read.has_value(), whole.has_value());
        if (read) {
            EXPECT_EQ(documentText(*read), documentText(*whole));
        }
    }
}

// A fault deep in a long document is told exactly as the whole reading tells it: the same words
// at the same place, in the same path of the records.
TEST_F(DocumentInRuns, TellsAFaultAsTheWholeReadingDoes) {
    struct Row {
        std::string task;
        const char* path;
    };
    const Row rows[] = {
        {R"({"Uid": 1, "Type": 3})", "Root.Childs[37].Childs[5].Type"},
        {R"({"Uid": 1, "Name": {}})", "Root.Childs[37].Childs[5].Name"},
        {R"({"Uid": 1, "Pred": [1, "2"]})", "Root.Childs[37].Childs[5].Pred[1]"},
        {R"({"Uid": 1, "Start": "2021-02-30"})", "Root.Childs[37].Childs[5].Start"},
        {R"({"Uid": 1, "Res": [{"WL": 50.5}]})", "Root.Childs[37].Childs[5].Res[0].WL"},
        {R"({"Uid": 1, "Childs": [{"Uid": 2}, {"Clps": "yes"}]})",
         "Root.Childs[37].Childs[5].Childs[1].Clps"},
        {R"({"Uid": 1e400})", "the top level"},
        {"{\"Uid\": 1, \"Name\": \"line\nbreak\"}", "the top level"},
        {std::string("{\"Uid\": 1, \"Name\": \"a\0b\"}", 25), "the top level"},
        {"{\"Uid\": 1, \"Name\": \"\xC3\x28\"}", "the top level"},
        {R"({"Uid": 1, "Name": "\uDC00"})", "the top level"},
        {R"({"Uid": 1, "x": )" + std::string(600, '[') + std::string(600, ']') + "}",
         "the top level"},
        {R"({"Uid": 1,})", "the top level"},
        {R"({"Uid": 1} {"Uid": 2})", "the top level"},
        {R"({"Uid": 1)", "the top level"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.task);
        std::string text = planText(80, 25, plainBut(37, 5, row.task));
        text.resize(std::max(text.size(), jsonRecord::kLeastLengthReadInRuns), ' ');
        const auto told = [&](const auto& read) {
            try {
                static_cast<void>(read(text, documentDecoder()));
            } catch (const DecodingError& error) {
                return platform::json::describe(error.codingPath()) + ": " +
                       error.debugDescription();
            }
            return std::string("read");
        };
        const std::string whole = told(jsonRecord::readProjectDocumentWhole);
        EXPECT_EQ(told(jsonRecord::readProjectDocument), whole);
        EXPECT_TRUE(whole.starts_with(std::string(row.path) + ": ")) << whole;
    }
}

}  // namespace
