#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Project/OrbProjectTeam.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "platform/foundation/Date.h"

// Reading task records into tasks, one task or one subtree at a time: the steps DataMapService
// and the mapping of a tree in runs (TaskTreeInRuns.h) share. Nothing here registers tasks,
// resolves links or refreshes the derived values of groups.
//
// Each call changes only the tasks it makes and the task it appends them to; the helpers below
// are used by one thread at a time, except that a `MemberIndex` may be read by any number.
namespace task_mapping {

using Task = std::shared_ptr<OrbProjectTask>;

// The start of the day of each date met in one mapping: a plan's dates fall on few days, and a
// calendar call costs more than the rest of a task's fields.
class DayStarts {
public:
    // Today's start is taken on first use, unless given: mappings of one document on several
    // threads are each given the same day.
    DayStarts() = default;
    explicit DayStarts(platform::Date today) : today_(today) {}

    platform::Date of(platform::Date date);
    // Today's start, the same for every task of the mapping that falls back on it.
    platform::Date today();

private:
    std::unordered_map<double, platform::Date> days_;
    std::optional<platform::Date> today_;
};

// The team's members by id, as OrbProjectTeam::findMember answers them (the last member of a
// repeated id), read once per mapping: the team looks each id up under its lock, and a plan
// asks for a few members per task. Read-only once made.
class MemberIndex {
public:
    explicit MemberIndex(const OrbProjectTeam& team);

    std::shared_ptr<OrbProjectMember> find(std::int64_t id) const;

private:
    std::unordered_map<std::int64_t, std::shared_ptr<OrbProjectMember>> members_;
};

// Where a new task with a parent goes: at the end of the parent's children at once, or nowhere
// yet, its parent set, for a caller placing it with its siblings later
// (OrbProjectTask::appendCreatedChilds).
enum class Placing { appended, later };

// The task of `record` without its children; null when the record has no id or a record
// without children lacks a date. `childsInRuns`: the record's children stand in runs read apart,
// so it has children however few its own list holds.
Task mapTask(const std::shared_ptr<OrbProject>& project, const Task& parent, const JsonTask& record,
             const MemberIndex& team, DayStarts& dayStarts, Placing placing,
             bool childsInRuns = false);

// Maps the records below `record` as the subtree of `task` (made from it), in document order,
// each child appended to its parent's children, then settles the placeholder dates of `task`
// and of every task below it. Answers the number of tasks made below `task`.
std::size_t mapBelow(const std::shared_ptr<OrbProject>& project, const Task& task,
                     const JsonTask& record, const MemberIndex& team, DayStarts& dayStarts);

// A group whose children all dropped out gets whole days for its placeholder dates, as every
// task's own dates are; any other task is left as it is. For a task once its children are placed.
void settlePlaceholderDates(OrbProjectTask& task, const JsonTask& record, DayStarts& dayStarts);

}  // namespace task_mapping
