// Opening a document's text cuts it once into runs of task-list elements, read and mapped side
// by side. Whatever the tree's shape, the text's layout and the cut, the project is the one the
// plain road makes (the whole text read, then mapped on one thread): the same written document
// byte for byte, the same model field by field, the same log lines; and text the plain road
// refuses is refused. So it is when each run's text is let go as soon as it is read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Mapper/DocumentTextMapping.h"
#include "LxOrbinDocument/Mapper/MapperTestSupport.h"
#include "LxOrbinDocument/Mapper/internal/ProjectMapping.h"
#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"
#include "LxOrbinDocument/Model/Task/OrbTaskLinks.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateContext.h"
#include "support/FileTestHelpers.h"

namespace {

using mapper_test::TaskPtr;
using platform::Date;

constexpr double kDay = 86400.0;
constexpr std::int64_t kMembers = 12;
// 2024-01-01 00:00 UTC.
const Date kPlanStart = Date::fromUnix(1704067200.0);

// --- Documents ---

Date planDay(std::int64_t day) {
    return kPlanStart.addingTimeInterval(static_cast<double>(day) * kDay);
}

// A task with every kind of value, chosen by `uid`: members repeated across tasks, some
// milestones, fixed work and costs, baselines, and a link to the task before it.
JsonTask leaf(std::int64_t uid) {
    JsonTask task;
    task.uid = uid;
    task.type = uid % 37 == 0 ? JsonTaskType::milestone : JsonTaskType::common;
    task.name = "Task " + std::to_string(uid);
    task.start = planDay(uid % 90).addingTimeInterval(3600.0 * static_cast<double>(uid % 5));
    task.finish = planDay(uid % 90 + 1 + uid % 7);
    task.completedPercent = uid % 101;
    task.physicalCompletedPercentage = (uid * 7) % 100;
    task.resources = std::vector<JsonResourceAssignment>{
        {.peopleId = uid % kMembers + 1, .workload = 100},
        {.peopleId = (uid + 5) % (kMembers + 2) + 1, .workload = 25 + uid % 50}};
    if (uid % 4 == 0) {
        task.work = JsonWorkData(uid % 8 == 0 ? OrbTaskWork::fixAmount(0.5f * (uid % 30))
                                              : OrbTaskWork::fixDailyWork(0.25f * (uid % 9)));
    }
    task.contactorId = (uid * 3) % (kMembers + 1) + 1;
    task.cost = JsonCost(OrbTaskCost(
        uid % 6 == 0 ? OrbTaskLaborCost::fix(12.5f * (uid % 11)) : OrbTaskLaborCost::auto_(),
        1.25f * static_cast<float>(uid % 300)));
    task.colorIndex = uid % 12;
    if (uid % 10 == 0) {
        task.dateBaseline = JsonDateBaseline(planDay(uid % 60), planDay(uid % 60 + 3));
        task.notes = "Check the drawings";
    }
    task.predecessors = std::vector<std::int64_t>{uid - 1};
    task.collapsed = uid % 9 == 0;
    return task;
}

JsonTask group(std::int64_t uid, std::vector<JsonTask> childs) {
    JsonTask task;
    task.uid = uid;
    task.name = "Group " + std::to_string(uid);
    task.childs = std::move(childs);
    task.collapsed = uid % 2 == 0;
    return task;
}

// `count` leaves numbered from `nextUid` on.
std::vector<JsonTask> leaves(std::int64_t& nextUid, std::int64_t count) {
    std::vector<JsonTask> made;
    for (std::int64_t index = 0; index < count; ++index) {
        made.push_back(leaf(nextUid++));
    }
    return made;
}

// `groups` groups of `perGroup` leaves, numbered from `nextUid` on.
std::vector<JsonTask> groups(std::int64_t& nextUid, std::int64_t groups, std::int64_t perGroup) {
    std::vector<JsonTask> made;
    for (std::int64_t index = 0; index < groups; ++index) {
        const std::int64_t uid = nextUid++;
        made.push_back(group(uid, leaves(nextUid, perGroup)));
    }
    return made;
}

// A team whose member 3 is listed twice: the second one counts.
JsonProject documentWithRoot(JsonTask root) {
    JsonProject document("5D1C0E6B-8F5A-4C2E-9D63-1B7A2E4C9F10", "Plan");
    document.version = "V";
    document.peoples.emplace();
    for (std::int64_t id = 1; id <= kMembers; ++id) {
        document.peoples->push_back(
            JsonPeople{.id = id, .name = "Member " + std::to_string(id), .costRate = 10.0f + id});
    }
    document.peoples->push_back(JsonPeople{.id = 3, .name = "Member 3 again", .costRate = 99.0f});
    document.calendar = "8768;8770;8774";
    root.type = JsonTaskType::project;
    document.root = std::move(root);
    return document;
}

// Groups of leaves under the root, each leaf linked to the one before it: the usual plan.
JsonProject widePlan() {
    std::int64_t uid = 1;
    return documentWithRoot(group(0, groups(uid, 50, 90)));
}

// Leaves directly below the root.
JsonProject flatPlan() {
    std::int64_t uid = 1;
    return documentWithRoot(group(0, leaves(uid, 1500)));
}

// One subtree holding most of the plan between runs of single tasks.
JsonProject oneHugeSubtree() {
    std::int64_t uid = 1;
    std::vector<JsonTask> top = leaves(uid, 150);
    const std::int64_t hugeUid = uid++;
    std::vector<JsonTask> inner = groups(uid, 20, 50);
    inner.push_back(group(uid++, groups(uid, 8, 30)));
    top.push_back(group(hugeUid, std::move(inner)));
    for (JsonTask& task : leaves(uid, 150)) {
        top.push_back(std::move(task));
    }
    return documentWithRoot(group(0, std::move(top)));
}

// A chain of groups 150 deep, each with two tasks beside the next link, ending in a wide group.
JsonProject deepChain() {
    std::int64_t uid = 1;
    std::vector<std::int64_t> chain;
    for (int depth = 0; depth < 150; ++depth) {
        chain.push_back(uid++);
    }
    JsonTask bottom = group(uid++, groups(uid, 10, 80));
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        std::vector<JsonTask> childs = leaves(uid, 1);
        childs.push_back(std::move(bottom));
        childs.push_back(leaf(uid++));
        bottom = group(*link, std::move(childs));
    }
    return documentWithRoot(group(0, {std::move(bottom)}));
}

// Ids repeated all over the tree, by groups, tasks and a project task below itself, with links
// to repeated ids: the registry and the link targets keep one task per id by document order.
JsonProject repeatedIds() {
    std::int64_t uid = 1;
    std::vector<JsonTask> top = groups(uid, 30, 50);
    std::int64_t index = 0;
    for (JsonTask& groupRecord : top) {
        groupRecord.uid = 1000 + index % 13;
        for (JsonTask& task : *groupRecord.childs) {
            task.uid = 1 + (index * 31) % 600;
            task.predecessors = std::vector<std::int64_t>{(index * 17) % 650, 1000 + index % 13};
            ++index;
        }
    }
    JsonTask project = group(7, leaves(uid, 40));
    project.type = JsonTaskType::project;
    (*project.childs)[3].uid = 7;
    top.push_back(std::move(project));
    return documentWithRoot(group(0, std::move(top)));
}

// Sub-projects with links inside each, across them (refused with a debug line), to a
// sub-project task, to a group and to ids nobody has; tasks at the root's level link too.
JsonProject subProjects() {
    std::int64_t uid = 1;
    std::vector<JsonTask> top;
    for (int project = 0; project < 16; ++project) {
        const std::int64_t projectUid = uid++;
        JsonTask projectTask = group(projectUid, groups(uid, 4, 20));
        projectTask.type = JsonTaskType::project;
        for (JsonTask& groupRecord : *projectTask.childs) {
            for (JsonTask& task : *groupRecord.childs) {
                const std::int64_t id = *task.uid;
                task.predecessors =
                    std::vector<std::int64_t>{id - 1, id - 100, projectUid, id - 25, 999'999};
            }
        }
        top.push_back(std::move(projectTask));
        for (JsonTask& task : leaves(uid, 10)) {
            task.predecessors = std::vector<std::int64_t>{*task.uid - 1, *task.uid - 15, 0};
            top.push_back(std::move(task));
        }
    }
    return documentWithRoot(group(0, std::move(top)));
}

// Records that drop out or are repaired: tasks without id (a large group among them), tasks
// without dates, groups whose children all drop out, dates out of range or reversed.
JsonProject droppingRecords() {
    std::int64_t uid = 1;
    std::vector<JsonTask> top = groups(uid, 15, 50);
    for (std::size_t index = 0; index < top.size(); ++index) {
        std::vector<JsonTask>& childs = *top[index].childs;
        for (std::size_t child = 0; child < childs.size(); ++child) {
            JsonTask& task = childs[child];
            switch ((index * 7 + child) % 11) {
                case 0:
                    task.uid.reset();
                    break;
                case 1:
                    task.start.reset();
                    break;
                case 2:
                    task.start = Date::fromUnix(-9e9);
                    break;
                case 3:
                    std::swap(task.start, task.finish);
                    break;
                default:
                    break;
            }
        }
    }
    JsonTask lost = group(uid++, groups(uid, 10, 60));
    lost.uid.reset();
    top.push_back(std::move(lost));
    std::vector<JsonTask> undated = leaves(uid, 30);
    for (JsonTask& task : undated) {
        task.finish.reset();
    }
    top.push_back(group(uid++, std::move(undated)));
    JsonTask oneDate = group(uid++, {JsonTask()});
    oneDate.start = planDay(4);
    top.push_back(std::move(oneDate));
    std::vector<JsonTask> bigGroupOfDropped(800);
    top.push_back(group(uid++, std::move(bigGroupOfDropped)));
    return documentWithRoot(group(0, std::move(top)));
}

JsonProject rootWithoutId() {
    std::int64_t uid = 1;
    JsonTask root = group(0, groups(uid, 30, 30));
    root.uid.reset();
    return documentWithRoot(std::move(root));
}

// --- What a mapping gives ---

std::string exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string idsOf(const std::optional<std::vector<TaskPtr>>& tasks) {
    std::string ids;
    for (const TaskPtr& task : tasks.value_or(std::vector<TaskPtr>{})) {
        ids += std::to_string(task->id()) + ",";
    }
    return ids;
}

// One line per task in pre-order with what the written document leaves out or derives: the
// groups' values, sequence numbers, links on both sides in their order, and whether the
// registry holds this task for its id.
std::vector<std::string> taskLines(const OrbProject& project) {
    std::vector<std::string> lines;
    std::vector<TaskPtr> pending{project.root()};
    while (!pending.empty()) {
        const TaskPtr task = pending.back();
        pending.pop_back();
        OrbTaskLinks& links = task->links();
        const auto* predecessors = links.predecessors();
        const auto* successors = links.successors();
        lines.push_back(std::to_string(task->id()) + " parent " +
                        (task->parent() ? std::to_string(task->parent()->id()) : "-") + " seq " +
                        std::to_string(task->globalSequenceNo()) + " type " +
                        std::to_string(static_cast<int>(task->type().value())) + " dates " +
                        exact(task->start().secondsSinceReferenceDate()) + " " +
                        exact(task->finish().secondsSinceReferenceDate()) + " done " +
                        std::to_string(task->completePercentage()) + " " +
                        std::to_string(task->workCompletePercentage()) + " work " +
                        exact(task->work()) + " cost " + exact(task->laborCost()) + " " +
                        exact(task->materialsCost()) + " contact " +
                        (task->contactor() ? task->contactor()->name() : "-") + " res " +
                        task->resources().toRowData() + " pred " +
                        (predecessors ? idsOf(predecessors->links()) : "") + " succ " +
                        (successors ? idsOf(successors->links()) : "") + " registered " +
                        (project.findTask(task->id()) == task ? "yes" : "no"));
        if (task->childs()) {
            for (auto child = task->childs()->rbegin(); child != task->childs()->rend(); ++child) {
                pending.push_back(*child);
            }
        }
    }
    return lines;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines{""};
    for (const char character : text) {
        if (character == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += character;
        }
    }
    return lines;
}

struct Mapped {
    std::vector<std::string> text;
    std::vector<std::string> tasks;
    std::vector<std::string> linkLines;
    std::string calendar;
    std::vector<std::string> header;
};

std::optional<Mapped> mappedOf(const std::optional<DocumentProject>& opened) {
    if (!opened || !opened->project) {
        return std::nullopt;
    }
    const OrbProject& project = *opened->project;
    const auto& calendar = project.calendar();
    JsonProjectData header;
    header._data = opened->document;
    return Mapped{linesOf(mapper_test::writtenText(project)), taskLines(project), opened->linkLines,
                  exact(calendar->start().secondsSinceReferenceDate()) + " " +
                      exact(calendar->end().secondsSinceReferenceDate()) + " " +
                      calendar->rowData().value_or(""),
                  linesOf(header.jsonString().value_or("<none>"))};
}

// The plain road: the whole text read, then mapped on one thread.
std::optional<Mapped> plainlyMapped(const std::string& text) {
    const std::optional<JsonProjectData> data = JsonProjectData::fromText(text);
    if (!data) {
        return std::nullopt;
    }
    DocumentProject opened{*data->_data, nullptr, {}};
    opened.project = project_mapping::mapPlainly(opened.document, opened.linkLines);
    opened.document.root.reset();
    return mappedOf(opened);
}

// The first line where two listings differ, for a readable failure.
std::string firstDifference(const std::vector<std::string>& plain,
                            const std::vector<std::string>& inRuns) {
    for (std::size_t index = 0; index < std::max(plain.size(), inRuns.size()); ++index) {
        const std::string mine = index < plain.size() ? plain[index] : "<none>";
        const std::string theirs = index < inRuns.size() ? inRuns[index] : "<none>";
        if (mine != theirs) {
            return "line " + std::to_string(index) + "\n  plain:   " + mine +
                   "\n  in runs: " + theirs;
        }
    }
    return "";
}

std::string textOf(const JsonProject& document) {
    JsonProjectData data;
    data._data = document;
    return data.jsonString().value();
}

// `text` with each line feed written as `lineBreak`.
std::string withLineBreaks(const std::string& text, const std::string& lineBreak) {
    std::string written;
    for (const char character : text) {
        if (character == '\n') {
            written += lineBreak;
        } else {
            written += character;
        }
    }
    return written;
}

// The text with its last task list given again after it, holding the first list's text: the
// later list counts.
std::string withTaskListGivenTwice(const std::string& text) {
    const std::size_t list = text.find("\"Childs\"");
    const std::size_t rootEnd = text.rfind('}', text.rfind('}') - 1);
    return text.substr(0, rootEnd) + ", " + text.substr(list, text.rfind(']', rootEnd) + 1 - list) +
           text.substr(rootEnd);
}

// Many single tasks below the root, then a chain of tasks `levels` deep: the chain lies in a
// run of its own whatever the cut. The deepest task is a group with an empty list, which nests
// the text one deeper, or a single task.
std::string withChainOfLevels(std::size_t levels, bool deepestListsChilds = true) {
    std::string text = "{\"Uid\": \"D\", \"Root\": {\"Uid\": 0, \"Childs\": [\n";
    for (int task = 1; task <= 400; ++task) {
        text += "{\"Uid\": " + std::to_string(task) + ", \"Name\": \"Task\"},\n";
    }
    const std::size_t groups = deepestListsChilds ? levels : levels - 1;
    for (std::size_t level = 1; level <= groups; ++level) {
        text += "{\"Uid\": " + std::to_string(1000 + level) + ", \"Childs\": [";
    }
    if (!deepestListsChilds) {
        text += "{\"Uid\": " + std::to_string(1000 + levels) + "}";
    }
    for (std::size_t level = 1; level <= groups; ++level) {
        text += "]}";
    }
    return text + "]}}";
}

// The project of `text`, held whole throughout.
std::optional<DocumentProject> projectOf(const std::string& text, std::size_t grain) {
    DocumentText held(text);
    return projectOfDocumentText(held, grain);
}

// The project of `text` with each run's text let go as soon as it is read (overwritten with
// zeros, as released pages read), the text's copy being written first; `wentOut` tells whether
// any did.
std::optional<DocumentProject> projectLettingRunsGo(const std::string& text, std::size_t grain,
                                                    bool& wentOut) {
    wentOut = false;
    DocumentText held(text, [&wentOut](char* data, std::size_t size) {
        std::fill_n(data, size, '\0');
        wentOut = true;
    });
    EXPECT_TRUE(held.writeCopy(test_files::sandbox() / "copy.moc"));
    return projectOfDocumentText(held, grain);
}

struct PlanRow {
    const char* shape;
    std::function<JsonProject()> document;
};

struct LayoutRow {
    const char* layout;
    std::function<std::string(const std::string&)> text;
};

// Every document, in every layout, is opened plainly and then with every cut: from runs of one
// element each to a few large ones.
TEST(DocumentTextMapping, EveryCutGivesTheProjectOfThePlainRoad) {
    const platform::ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    const PlanRow plans[] = {
        {"groups of tasks", widePlan},
        {"tasks directly below the root", flatPlan},
        {"one huge subtree among single tasks", oneHugeSubtree},
        {"a deep chain of groups", deepChain},
        {"repeated ids", repeatedIds},
        {"sub-projects linked inside and across", subProjects},
        {"records that drop out or are repaired", droppingRecords},
        {"a root without id", rootWithoutId},
    };
    const LayoutRow layouts[] = {
        {"as written", [](const std::string& text) { return text; }},
        {"one line", [](const std::string& text) { return withLineBreaks(text, ""); }},
        {"CRLF", [](const std::string& text) { return withLineBreaks(text, "\r\n"); }},
        {"byte-order mark", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }},
        {"a task list given twice", withTaskListGivenTwice},
    };
    for (const PlanRow& plan : plans) {
        SCOPED_TRACE(plan.shape);
        const std::string written = textOf(plan.document());
        for (const LayoutRow& layout : layouts) {
            SCOPED_TRACE(layout.layout);
            const std::string text = layout.text(written);
            const std::optional<Mapped> plain = plainlyMapped(text);
            ASSERT_TRUE(plain);
            const std::size_t grains[] = {1000, 5000, text.size() / 40, text.size() / 3,
                                          text.size() / 32};
            for (const std::size_t grain : grains) {
                SCOPED_TRACE("grain " + std::to_string(grain));
                std::vector<std::optional<Mapped>> roads;
                roads.push_back(mappedOf(projectOf(text, grain)));
                // The smallest and the largest runs, their text let go as they are read.
                if (grain == grains[0] || grain == grains[3]) {
                    bool wentOut = false;
                    roads.push_back(mappedOf(projectLettingRunsGo(text, grain, wentOut)));
                }
                for (const std::optional<Mapped>& inRuns : roads) {
                    ASSERT_TRUE(inRuns);
                    EXPECT_EQ(firstDifference(plain->text, inRuns->text), "");
                    EXPECT_EQ(firstDifference(plain->tasks, inRuns->tasks), "");
                    EXPECT_EQ(inRuns->linkLines, plain->linkLines);
                    EXPECT_EQ(inRuns->calendar, plain->calendar);
                    EXPECT_EQ(firstDifference(plain->header, inRuns->header), "");
                }
            }
        }
    }
}

// Text the plain road refuses, the fault anywhere in or between the runs, is refused with every
// cut, a task one level deeper than may be written among them (also one whose text nests no
// deeper than the JSON layer allows); a document without "Uid" is read and gives no project.
TEST(DocumentTextMapping, EveryCutRefusesWhatThePlainRoadRefuses) {
    const platform::ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    const std::string text = textOf(widePlan());
    const std::size_t deep = text.find("\"Task 2000\"");
    const std::size_t late = text.find("\"Task 4400\"");
    const std::string rows[] = {
        text.substr(0, deep) + "{}" + text.substr(deep + 11),
        text.substr(0, late) + "\"\xC3\x28\"" + text.substr(late + 11),
        text.substr(0, late) + "1e400" + text.substr(late + 11),
        text.substr(0, late) + "\"\\uDC00\"" + text.substr(late + 11),
        text.substr(0, text.size() - 3),
        text + " {}",
        "null",
        withChainOfLevels(kMaximumTaskLevel + 1),
        withChainOfLevels(kMaximumTaskLevel + 1, false),
    };
    for (const std::string& bad : rows) {
        SCOPED_TRACE(bad.substr(0, 80));
        ASSERT_FALSE(JsonProjectData::fromText(bad));
        for (const std::size_t grain : {std::size_t{1000}, std::size_t{5000}, bad.size() / 40}) {
            bool wentOut = false;
            EXPECT_FALSE(projectOf(bad, grain)) << grain;
            EXPECT_FALSE(projectLettingRunsGo(bad, grain, wentOut)) << grain;
        }
    }
    for (const bool deepestListsChilds : {true, false}) {
        const std::string deepest = withChainOfLevels(kMaximumTaskLevel, deepestListsChilds);
        ASSERT_TRUE(JsonProjectData::fromText(deepest));
        for (const std::size_t grain :
             {std::size_t{1000}, std::size_t{5000}, deepest.size() / 40}) {
            EXPECT_TRUE(projectOf(deepest, grain)) << grain;
        }
    }
    JsonProject withoutUid = widePlan();
    withoutUid.uniqueId.reset();
    const auto opened = projectOf(textOf(withoutUid), 5000);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->project, nullptr);
    EXPECT_EQ(opened->document.name, withoutUid.name);
}

// A run that cannot be read apart, late in the text, sends the text the plain road after earlier
// runs' text went: it is put back first, and the project is the plain road's.
TEST(DocumentTextMapping, TextLetGoIsRestoredForThePlainRoad) {
    const platform::ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    const std::string text = textOf(widePlan());
    const std::size_t late = text.rfind('{', text.find("\"Task 4400\""));
    const std::string odd =
        text.substr(0, late + 1) + "\"Unknown\": 0e400, " + text.substr(late + 1);
    const std::optional<Mapped> plain = plainlyMapped(odd);
    ASSERT_TRUE(plain);
    bool wentOut = false;
    const std::optional<Mapped> inRuns = mappedOf(projectLettingRunsGo(odd, 5000, wentOut));
    EXPECT_TRUE(wentOut);
    ASSERT_TRUE(inRuns);
    EXPECT_EQ(firstDifference(plain->text, inRuns->text), "");
    EXPECT_EQ(firstDifference(plain->tasks, inRuns->tasks), "");
}

}  // namespace
