// Mapping a document's task tree in batches side by side gives the project the plain mapping
// gives, whatever the tree's shape and however it is cut.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Mapper/MapperTestSupport.h"
#include "LxOrbinDocument/Mapper/internal/ProjectMapping.h"
#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"
#include "LxOrbinDocument/Model/Task/OrbTaskLinks.h"
#include "platform/foundation/Date.h"
#include "support/LogCapture.h"

namespace {

using mapper_test::TaskPtr;
using platform::Date;
using task_tree_batches::Cutting;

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
    std::vector<std::string> logLines;
    std::string calendar;
};

Mapped mapped(const JsonProject& document, const Cutting& cutting) {
    const LogCapture log;
    const std::shared_ptr<OrbProject> project = project_mapping::mapProject(document, cutting);
    const std::vector<std::string> logLines = log.lines();
    const auto& calendar = project->calendar();
    return {linesOf(mapper_test::writtenText(*project)), taskLines(*project), logLines,
            exact(calendar->start().secondsSinceReferenceDate()) + " " +
                exact(calendar->end().secondsSinceReferenceDate()) + " " +
                calendar->rowData().value_or("")};
}

// The first line where two listings differ, for a readable failure.
std::string firstDifference(const std::vector<std::string>& plain,
                            const std::vector<std::string>& batched) {
    for (std::size_t index = 0; index < std::max(plain.size(), batched.size()); ++index) {
        const std::string mine = index < plain.size() ? plain[index] : "<none>";
        const std::string theirs = index < batched.size() ? batched[index] : "<none>";
        if (mine != theirs) {
            return "line " + std::to_string(index) + "\n  plain:  " + mine +
                   "\n  batched: " + theirs;
        }
    }
    return "";
}

struct PlanRow {
    const char* shape;
    std::function<JsonProject()> document;
};

// Every document is mapped whole on one thread, then cut as opening cuts it, into a few large
// batches, into many small ones, and into batches of single records with every record above them
// split; each must give the same project, the same log lines and the same calendar.
TEST(DocumentMappedInBatches, GivesTheProjectOfThePlainMappingForEveryShapeAndCutting) {
    const PlanRow rows[] = {
        {"groups of tasks", widePlan},
        {"tasks directly below the root", flatPlan},
        {"one huge subtree among single tasks", oneHugeSubtree},
        {"a deep chain of groups", deepChain},
        {"repeated ids", repeatedIds},
        {"sub-projects linked inside and across", subProjects},
        {"records that drop out or are repaired", droppingRecords},
        {"a root without id", rootWithoutId},
    };
    const Cutting cuttings[] = {
        Cutting{},
        Cutting{.leastRecordsToCut = 0, .batches = 3},
        Cutting{.leastRecordsToCut = 0, .batches = 200},
        Cutting{.leastRecordsToCut = 0, .batches = std::numeric_limits<std::size_t>::max()},
    };
    const Cutting whole{.leastRecordsToCut = std::numeric_limits<std::size_t>::max()};
    for (const PlanRow& row : rows) {
        SCOPED_TRACE(row.shape);
        const JsonProject document = row.document();
        const Mapped plain = mapped(document, whole);
        for (const Cutting& cutting : cuttings) {
            SCOPED_TRACE("batches " + std::to_string(cutting.batches));
            const Mapped batched = mapped(document, cutting);
            EXPECT_EQ(firstDifference(plain.tasks, batched.tasks), "");
            EXPECT_EQ(firstDifference(plain.text, batched.text), "");
            EXPECT_EQ(firstDifference(plain.logLines, batched.logLines), "");
            EXPECT_EQ(batched.calendar, plain.calendar);
        }
    }
}

}  // namespace
