#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"

// The figures of tasks without children that the derived values of groups are calculated from,
// and a tree's table of them, shared by the calculations (OrbProjectTaskDerived.cpp) and the
// leaf figures (OrbLeafFigures.cpp).
namespace leaf_figures {

// days() of `task`, whose project is `project`.
inline std::int64_t workingDaysOf(const OrbProjectTask& task, const OrbProject* project) {
    if (task.isMilestone() || project == nullptr) {
        return 0;
    }
    return project->calendar()->countOfWorkingDays(task.start(), task.finish());
}

// work() of `leaf`, a task without children whose project is `project`; `days` answers its
// working days and is asked only where the kind of work needs them. A group's work completion
// needs both figures of every leaf below it, and each one asks the calendar.
template <class Days>
float leafWorkOf(const OrbProjectTask& leaf, const OrbProject* project, Days&& days) {
    if (leaf.isMilestone()) {
        return 0.0f;
    }
    const OrbTaskWork& stored = leaf.workData();
    switch (stored.kind()) {
        case OrbTaskWork::Kind::fixAmount:
            return *stored.amount();
        case OrbTaskWork::Kind::fixDailyWork:
            return static_cast<float>(days()) * *stored.amount();
        case OrbTaskWork::Kind::byResource:
            break;
    }
    const float dailyHours = project != nullptr ? project->dailyWorkingHours() : 0.0f;
    return static_cast<float>(days()) * leaf.resources().unitsOfWorkload() * dailyHours;
}

// Walks the tasks below `group` in pre-order, reading the child lists in place (copying them
// would cost more than the figures read from the leaves) and from an explicit stack (a tree may
// be as deep as a file likes): `leaf(task)` for each task without children, `enter(task)` before
// and `leave(task)` after the subtree of each task with children, `group` included. Nothing
// the calls do may change the tree.
struct Ignore {
    void operator()(const OrbProjectTask&) const {}
};
template <class Leaf, class Enter = Ignore, class Leave = Ignore>
void walkBelow(const OrbProjectTask& group, Leaf&& leaf, Enter&& enter = {}, Leave&& leave = {}) {
    struct Frame {
        const OrbProjectTask* task;
        std::size_t next = 0;
    };
    if (!group.hasChilds()) {
        return;
    }
    enter(group);
    std::vector<Frame> stack{{&group}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const OrbProjectTask::Childs& childs = *top.task->childs();
        if (top.next == childs.size()) {
            leave(*top.task);
            stack.pop_back();
            continue;
        }
        const OrbProjectTask& task = *childs[top.next++];
        if (task.hasChilds()) {
            enter(task);
            stack.push_back({&task});
        } else {
            leaf(task);
        }
    }
}

// One leaf's figures, as the group calculations read them.
struct LeafFigure {
    std::int64_t days = 0;
    float work = 0.0f;
    std::int64_t completed = 0;
    std::int64_t workCompleted = 0;
};

// The figures of `leaf`, a task without children of `project` with `days` working days there.
LeafFigure leafFigureOf(const OrbProjectTask& leaf, const OrbProject* project, std::int64_t days);
// The same, its project and working days asked from the task.
LeafFigure leafFigureOf(const OrbProjectTask& leaf);

}  // namespace leaf_figures

// The leaves of the tree in pre-order, the run of them below each group, and each leaf's
// figures once read.
struct OrbLeafFigures::Table {
    using LeafFigure = leaf_figures::LeafFigure;

    struct Run {
        std::size_t begin;
        std::size_t end;
    };

    std::vector<const OrbProjectTask*> leaves;
    std::vector<std::optional<LeafFigure>> figures;
    std::unordered_map<const OrbProjectTask*, Run> runs;

    // The figure of the leaf at `index`, read the first time it is asked for.
    const LeafFigure& figureAt(std::size_t index) {
        std::optional<LeafFigure>& figure = figures[index];
        if (!figure) {
            figure = leaf_figures::leafFigureOf(*leaves[index]);
        }
        return *figure;
    }

    // The run of leaves below `group`, a group of the tree.
    Run runOf(const OrbProjectTask& group) const {
        const auto found = runs.find(&group);
        assert(found != runs.end() && "the group lies in the tree the figures were read of");
        return found->second;
    }
};
