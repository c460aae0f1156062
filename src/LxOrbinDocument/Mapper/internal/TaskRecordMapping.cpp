#include "LxOrbinDocument/Mapper/internal/TaskRecordMapping.h"

#include <utility>
#include <vector>

#include "LxOrbinDocument/Model/Project/OrbinDocumentConfig.h"
#include "LxOrbinDocument/Model/Task/DateBaseline.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"

namespace task_mapping {

namespace {

constexpr std::int64_t kLeastWorkload = 1;

// A stored date is the day the document names. A group shows its children's dates, so a group
// without one only needs a placeholder; a task without children and without the date is unusable.
std::optional<platform::Date> taskDate(const std::optional<platform::Date>& date, bool hasChilds,
                                       DayStarts& dayStarts) {
    if (date) {
        return dayStarts.of(*date);
    }
    if (hasChilds) {
        return platform::Date::now();
    }
    return std::nullopt;
}

// The model's rules for a task's own dates, as its setters apply them: a date outside the
// document's span becomes today (start) or tomorrow (finish), and then a task never finishes
// before it starts. The range goes first, or a reversed pair put in order could be reversed again.
std::pair<platform::Date, platform::Date> taskDates(platform::Date start, platform::Date finish,
                                                    DayStarts& dayStarts) {
    const OrbinDocumentConfig& span = OrbinDocumentConfig::shared();
    if (!span.contains(start)) {
        start = dayStarts.today();
    }
    if (!span.contains(finish)) {
        finish = dayStarts.today() + LxDays(1);
    }
    return finish < start ? std::pair(finish, start) : std::pair(start, finish);
}

ProjectTaskInnerType innerTypeOf(const JsonTask& record) {
    if (!record.type) {
        return ProjectTaskInnerType::common;
    }
    return ProjectTaskInnerType::fromRawValue(record.type->rawValue())
        .value_or(ProjectTaskInnerType::common);
}

// A milestone's (and, before its children exist, a group's) assignment list is where the model
// puts them: the milestone's ignores them, the group keeps them out of sight.
void mapResources(OrbProjectTask& task, const MemberIndex& team, const JsonTask& record) {
    if (!record.resources) {
        return;
    }
    for (const JsonResourceAssignment& assignment : *record.resources) {
        if (!assignment.workload || *assignment.workload < kLeastWorkload || !assignment.peopleId) {
            continue;
        }
        if (auto member = team.find(*assignment.peopleId)) {
            task.resources().addOrUpdateResource(std::move(member), *assignment.workload);
        }
    }
}

// "Auto" true is the fixed labour cost: the flag says that the cost is not estimated.
OrbTaskCost costOf(const JsonCost& record) {
    const bool fix = record._isFixLaborCost.value_or(false) && record._laborCost;
    return OrbTaskCost(fix ? OrbTaskLaborCost::fix(*record._laborCost) : OrbTaskLaborCost::auto_(),
                       record.materialsCost);
}

std::optional<TaskUrl> taskUrlOf(const std::optional<JsonTaskUrl>& record) {
    return record ? TaskUrl::make(record->title, record->url) : std::nullopt;
}

}  // namespace

platform::Date DayStarts::of(platform::Date date) {
    const auto [found, added] = days_.try_emplace(date.secondsSinceReferenceDate(), date);
    if (added) {
        found->second = lx::toDayOnly(date);
    }
    return found->second;
}

platform::Date DayStarts::today() {
    if (!today_) {
        today_ = lx::toDayOnly(platform::Date::now());
    }
    return *today_;
}

MemberIndex::MemberIndex(const OrbProjectTeam& team) {
    for (auto& member : team.members()) {
        const std::int64_t id = member->id();
        members_.insert_or_assign(id, std::move(member));
    }
}

std::shared_ptr<OrbProjectMember> MemberIndex::find(std::int64_t id) const {
    const auto found = members_.find(id);
    return found == members_.end() ? nullptr : found->second;
}

// The task's properties are set while it has no children: a group's setters would refuse
// them, and its derived values are refreshed once the tree stands. A task placed later takes
// its parent's colour from its record like any other, so it is made with `create` alone.
Task mapTask(const std::shared_ptr<OrbProject>& project, const Task& parent, const JsonTask& record,
             const MemberIndex& team, DayStarts& dayStarts, Placing placing, bool childsInRuns) {
    if (!record.uid) {
        return nullptr;
    }
    const bool hasChilds = childsInRuns || (record.childs && !record.childs->empty());
    const auto readStart = taskDate(record.start, hasChilds, dayStarts);
    const auto readFinish = taskDate(record.finish, hasChilds, dayStarts);
    if (!readStart || !readFinish) {
        return nullptr;
    }
    const auto [start, finish] = taskDates(*readStart, *readFinish, dayStarts);
    Task task = parent && placing == Placing::appended
                    ? parent->createChild(*record.uid, start, finish)
                    : OrbProjectTask::create(project, parent, *record.uid, start, finish);
    task->setInnerType(innerTypeOf(record));
    task->setName(record.name.value_or(""));
    task->setCompletedPercentage(record.completedPercent.value_or(0));
    mapResources(*task, team, record);
    task->setWork(record.work ? record.work->taskWork() : OrbTaskWork::byResource());
    task->setWorkCompletedPercentage(record.physicalCompletedPercentage.value_or(0));
    if (auto contactor = record.contactorId ? team.find(*record.contactorId) : nullptr) {
        task->setContactor(std::move(contactor));
    }
    task->setNotes(record.notes);
    task->setColor(record.colorIndex.value_or(0));
    task->setIcon(record.iconIndex.value_or(0));
    if (record.cost) {
        const OrbTaskCost cost = costOf(*record.cost);
        task->setLaborCost(cost.laborCost);
        task->setMaterialsCost(cost.materialsCost);
    }
    if (record.dateBaseline && record.dateBaseline->start && record.dateBaseline->finish) {
        task->dateBaseline()->change(*record.dateBaseline->start, *record.dateBaseline->finish);
    }
    task->setUrl1(taskUrlOf(record.url1));
    task->setUrl2(taskUrlOf(record.url2));
    if (record.predecessors) {
        task->setPredecessorIdListBuf(record.predecessors);
    } else {
        task->clearPredecessorIdListBuf();
    }
    task->setCollapsed(record.collapsed.value_or(false) && parent);
    return task;
}

// Depth-first with an explicit stack, whatever the depth. A task's children are placed once they
// are all made: appending each at once would ask its parent for the project every time, and
// mappings on several threads would all meet at the project's shared count.
std::size_t mapBelow(const std::shared_ptr<OrbProject>& project, const Task& task,
                     const JsonTask& record, const MemberIndex& team, DayStarts& dayStarts) {
    struct Frame {
        const JsonTask* record;
        Task task;
        OrbProjectTask::Childs made;
        std::size_t next = 0;
    };
    std::size_t made = 0;
    std::vector<Frame> stack;
    stack.push_back({&record, task, {}});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.record->childs || frame.next == frame.record->childs->size()) {
            frame.task->appendCreatedChilds(std::move(frame.made));
            settlePlaceholderDates(*frame.task, *frame.record, dayStarts);
            stack.pop_back();
            continue;
        }
        const JsonTask& childRecord = (*frame.record->childs)[frame.next++];
        if (Task child =
                mapTask(project, frame.task, childRecord, team, dayStarts, Placing::later)) {
            ++made;
            frame.made.push_back(child);
            stack.push_back({&childRecord, std::move(child), {}});
        }
    }
    return made;
}

// The placeholder dates become days as the model's setters would keep them, so that the
// document the task writes reads back as the same task.
void settlePlaceholderDates(OrbProjectTask& task, const JsonTask& record, DayStarts& dayStarts) {
    if (task.hasChilds() || (record.start && record.finish)) {
        return;
    }
    const auto [start, finish] =
        taskDates(dayStarts.of(task.start()), dayStarts.of(task.finish()), dayStarts);
    task.setStart(start);
    task.setFinish(finish);
}

}  // namespace task_mapping
