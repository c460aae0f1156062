#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "LxOrbinDocument/Json/JsonLeafRecords.h"
#include "LxOrbinDocument/Json/JsonRecordFields.h"
#include "LxOrbinDocument/Model/Task/CaseValue.h"
#include "platform/foundation/Date.h"
#include "platform/json/CodingError.h"

enum class JsonTaskCase : std::int64_t {
    common = 0,     // a single task, or a group task when it has children
    milestone = 1,  // a milestone
    project = 2,    // the task at the top of a project or of a sub-project
};

// The kind of a task as the project document codes it: a bare integer 0, 1 or 2, the numbers of
// the model's inner task kind. A value: compare it by case.
//
// Example:
//   const auto type = JsonTaskType::fromRawValue(2);   // JsonTaskType::project
class JsonTaskType : public CaseValue<JsonTaskType, JsonTaskCase, JsonTaskCase::project> {
public:
    using CaseValue::CaseValue;
    using enum JsonTaskCase;

    void encode(platform::json::Writer& writer) const { writer.encode(rawValue()); }
    // Any number but 0, 1 and 2 is a data-corrupted error.
    static JsonTaskType decode(const platform::json::Value& value);
};

// One task of the project document: the project's "Root" and, nested under "Childs" to any depth,
// every other task.
//
// A record (JsonRecordFields.h) that reads, writes and copies its whole subtree. An absent child
// list and an empty one stay apart.
//
// Two records are equal when their "Uid"s are (both absent counts as equal); nothing else is
// compared. It is a tree node (LxTreeNode.h) walked by `const JsonTask*`.
//
// Nesting is bounded by kMaximumTaskLevel, the one depth rule of reading and writing (see there).
//
// Example:
//   JsonTask task;
//   task.uid = 12;
//   task.type = JsonTaskType::milestone;
//   const bool hasChilds = lx::treeHasChilds(&task);   // false
struct JsonTask {
    std::optional<std::int64_t> uid{};
    std::optional<JsonTaskType> type{};
    std::optional<std::string> name{};
    std::optional<platform::Date> start{};
    std::optional<platform::Date> finish{};
    std::optional<std::int64_t> completedPercent{};
    std::optional<std::vector<JsonResourceAssignment>> resources{};
    std::optional<JsonWorkData> work{};
    std::optional<std::int64_t> physicalCompletedPercentage{};
    std::optional<std::int64_t> contactorId{};  // a member's "Id"
    std::optional<JsonCost> cost{};
    std::optional<std::int64_t> colorIndex{};
    std::optional<std::int64_t> iconIndex{};
    std::optional<std::string> notes{};
    std::optional<std::vector<std::int64_t>> predecessors{};  // "Uid"s, in order
    std::optional<JsonDateBaseline> dateBaseline{};
    std::optional<JsonTaskUrl> url1{};
    std::optional<JsonTaskUrl> url2{};
    std::optional<std::vector<JsonTask>> childs{};  // in order
    std::optional<bool> collapsed{};

    bool operator==(const JsonTask& other) const { return uid == other.uid; }

    static constexpr auto fields() {
        using jsonRecord::field;
        return std::tuple{field("Uid", &JsonTask::uid),
                          field("Type", &JsonTask::type),
                          field("Name", &JsonTask::name),
                          field("Start", &JsonTask::start),
                          field("Finish", &JsonTask::finish),
                          field("Comp", &JsonTask::completedPercent),
                          field("Res", &JsonTask::resources),
                          field("Work", &JsonTask::work),
                          field("Phys", &JsonTask::physicalCompletedPercentage),
                          field("Ctor", &JsonTask::contactorId),
                          field("Cost", &JsonTask::cost),
                          field("Color", &JsonTask::colorIndex),
                          field("Icon", &JsonTask::iconIndex),
                          field("Note", &JsonTask::notes),
                          field("Pred", &JsonTask::predecessors),
                          field("DateBaseline", &JsonTask::dateBaseline),
                          field("url1", &JsonTask::url1),
                          field("url2", &JsonTask::url2),
                          field("Childs", &JsonTask::childs),
                          field("Clps", &JsonTask::collapsed)};
    }
    void encode(platform::json::Writer& writer) const { jsonRecord::encode(*this, writer); }
    static JsonTask decode(const platform::json::Value& value) {
        return jsonRecord::decode<JsonTask>(value);
    }
};

// The deepest level a task may stand at below the root ("Root" is level 0, its children level 1),
// counted as a document is written: the top-level object and "Root" nest two deep, each level of
// tasks two more ("Childs" and the task's object), and a task's own values up to two more (the
// objects of "Res"), so a task at this level writes exactly platform::json::kMaximumNestingDepth
// deep. Reading refuses a document with a task deeper down, even when its text nests no deeper
// than the JSON layer's limit, so that every document that opens can be written again; writing a
// deeper tree fails on the JSON layer's limit (the model writes "Cost" under every task).
inline constexpr std::size_t kMaximumTaskLevel = (platform::json::kMaximumNestingDepth - 4) / 2;

// How reading refuses a document with a task deeper than kMaximumTaskLevel, at "Root".
platform::json::DecodingError tasksNestedTooDeep();

// Whether a task of the tree below `task` stands more than `levels` levels below it (its
// children stand 1 level below). Without recursion; stops at the first such task.
bool nestsTasksDeeperThan(const JsonTask& task, std::size_t levels);
