// Derived values of tasks with children, and the per-task figures they are calculated from.
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "LxOrbinDocument/Model/Task/internal/LeafFigures.h"
#include "utility/CollectionExtensions.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/NumberConversions.h"

using Ptr = OrbProjectTask::Ptr;
using leaf_figures::LeafFigure;
using leaf_figures::leafWorkOf;
using leaf_figures::workingDaysOf;

namespace {

constexpr std::int64_t kComplete = 100;
constexpr float kRoundingUpFraction = 0.9f;
constexpr float kLeastWork = 0.01f;

// Percentages are stored as read from files, so products of huge ones hold at the end of the
// range instead of overflowing.
std::int64_t saturatingMultiply(std::int64_t lhs, std::int64_t rhs) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(lhs, rhs, &product)) {
        return (lhs < 0) == (rhs < 0) ? std::numeric_limits<std::int64_t>::max()
                                      : std::numeric_limits<std::int64_t>::min();
    }
    return product;
}

// The ratio truncated toward zero, one more when its fraction reaches 0.9 (in float: 74.9
// gives 75, 74.89 gives 74). A ratio that is not a number gives 0 and one beyond the 64-bit
// range its nearest end, instead of an undefined conversion.
std::int64_t roundedPercent(float ratio) {
    const std::int64_t whole = lx::toInt(ratio);
    if (ratio - static_cast<float>(whole) >= kRoundingUpFraction) {
        return lx::saturatingAdd(whole, 1);
    }
    return whole;
}

// The sums of a group's completion, leaf by leaf in the leaves' order. A leaf that has not a
// single working day but is still open keeps its group from reading as complete: the group
// answers 99 instead of 100, or 0 when no leaf has a working day.
class CompletionSums {
public:
    void add(std::int64_t days, std::int64_t percentage) {
        dayTotal_ = lx::saturatingAdd(dayTotal_, days);
        weightedSum_ = lx::saturatingAdd(weightedSum_, saturatingMultiply(days, percentage));
        if (days < 1 && percentage < kComplete) {
            openZeroDayLeaf_ = true;
        }
    }

    std::int64_t result() const {
        if (dayTotal_ < 1) {
            return openZeroDayLeaf_ ? 0 : kComplete;
        }
        const std::int64_t percent =
            roundedPercent(static_cast<float>(weightedSum_) / static_cast<float>(dayTotal_));
        return percent == kComplete && openZeroDayLeaf_ ? kComplete - 1 : percent;
    }

private:
    std::int64_t dayTotal_ = 0;
    std::int64_t weightedSum_ = 0;
    bool openZeroDayLeaf_ = false;
};

// The sums of a group's work completion, leaf by leaf in the leaves' order.
class WorkCompletionSums {
public:
    void add(float work, std::int64_t percentage, std::int64_t days) {
        workTotal_ += work;
        weightedSum_ += static_cast<float>(percentage) * work;
        if (percentage < kComplete && days < 1) {
            openZeroDayLeaf_ = true;
        }
    }

    std::int64_t result() const {
        if (workTotal_ < kLeastWork) {
            return 0;
        }
        const std::int64_t percent = roundedPercent(weightedSum_ / workTotal_);
        if (percent >= kComplete) {
            return openZeroDayLeaf_ ? kComplete - 1 : kComplete;
        }
        return percent;
    }

private:
    float workTotal_ = 0.0f;
    float weightedSum_ = 0.0f;
    bool openZeroDayLeaf_ = false;
};

// estimatedAutoLaborCost() of `task`, whose work is `work`.
float autoLaborCostOf(const OrbProjectTask& task, float work) {
    const OrbTaskResources& assigned = task.resources();
    if (!assigned.isEmpty()) {
        return work * assigned.averageCostRate();
    }
    const auto project = task.project();
    return work * (project ? project->defaultCostRate() : 0.0f);
}

// laborCost() of `leaf`, a task without children; `work` answers its work, asked only for a
// cost that is not fixed.
template <class Work>
float leafLaborCostOf(const OrbProjectTask& leaf, Work&& work) {
    const OrbTaskLaborCost& labor = leaf.costData().laborCost;
    return labor.isFix() ? *labor.amount() : autoLaborCostOf(leaf, work());
}

}  // namespace

// Where a group's formulas take the leaves below it from: the leaf figures of its tree when the
// refresh was handed them, else a walk of the group's subtree. Both hand on the same leaves,
// figures and order: the same bits.
class OrbProjectTask::GroupLeaves {
public:
    explicit GroupLeaves(const OrbProjectTask& group, OrbLeafFigures::Table* read = nullptr)
        : group_(group), read_(read) {}

    // `add(leaf)` for every leaf below the group, in pre-order.
    template <class Add>
    void forEachLeaf(Add&& add) const {
        if (read_ != nullptr) {
            const OrbLeafFigures::Table::Run run = read_->runOf(group_);
            for (std::size_t index = run.begin; index < run.end; ++index) {
                add(read_->figureAt(index));
            }
            return;
        }
        leaf_figures::walkBelow(
            group_, [&add](const OrbProjectTask& leaf) { add(leaf_figures::leafFigureOf(leaf)); });
    }

    // `visit(child, leaf)` for each child in order, `leaf` the figures of a child without
    // children and null for a group child.
    template <class Visit>
    void forEachChild(Visit&& visit) const {
        std::size_t next = read_ != nullptr ? read_->runOf(group_).begin : 0;
        for (const auto& child : *group_.childs()) {
            if (child->hasChilds()) {
                visit(*child, static_cast<const LeafFigure*>(nullptr));
                if (read_ != nullptr) {
                    next = read_->runOf(*child).end;
                }
                continue;
            }
            const LeafFigure leaf =
                read_ != nullptr ? read_->figureAt(next++) : leaf_figures::leafFigureOf(*child);
            visit(*child, &leaf);
        }
    }

private:
    const OrbProjectTask& group_;
    OrbLeafFigures::Table* read_;
};

// A group's start, finish, work and cost read the same value of its children, and a cold child
// would calculate its own first: read plainly, a tree as deep as a file likes would recurse as
// deep. Running exactly those calculations bottom-up leaves the same results and caches.
template <class Box>
void OrbProjectTask::warmChildren(Box OrbProjectTask::*box) const {
    struct Frame {
        const OrbProjectTask* task;
        std::size_t next = 0;
    };
    std::vector<Frame> stack{{this}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        const Childs& childs = *top.task->_childs;
        if (top.next < childs.size()) {
            const OrbProjectTask& child = *childs[top.next++];
            if (child.hasChilds() && (child.*box).needsCalculation()) {
                stack.push_back({&child});
            }
            continue;
        }
        const OrbProjectTask* done = top.task;
        stack.pop_back();
        if (done != this) {
            (done->*box).value(*done);
        }
    }
}

// --- Refresh ---

template <class Action>
void OrbProjectTask::forEachChosenBox(OrbTaskGroupValues chosen, Action&& action) {
    if (!hasChilds()) {
        return;
    }
    const auto each = [&](bool isChosen, auto& box) {
        if (isChosen) {
            action(box);
        }
    };
    each(chosen.start, _start);
    each(chosen.finish, _finish);
    each(chosen.completed, _completedPercentage);
    each(chosen.work, _work);
    each(chosen.workCompleted, _workCompletedPercentage);
    each(chosen.cost, _cost);
}

void OrbProjectTask::refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues values) {
    forEachChosenBox(values, [this](const auto& box) { box.recalculate(*this); });
}

// The values in the order the plain refresh takes them: a group's work warms its children's.
void OrbProjectTask::refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues values,
                                                              OrbLeafFigures& figures) {
    if (!hasChilds()) {
        return;
    }
    const GroupLeaves leaves(*this, &figures.table());
    if (values.start) {
        _start.recalculate(*this);
    }
    if (values.finish) {
        _finish.recalculate(*this);
    }
    if (values.completed) {
        _completedPercentage.recalculateAs(groupCompletedPercentage(leaves));
    }
    if (values.work) {
        _work.recalculateAs(groupWork(leaves));
    }
    if (values.workCompleted) {
        _workCompletedPercentage.recalculateAs(groupWorkCompletedPercentage(leaves));
    }
    if (values.cost) {
        _cost.recalculateAs(groupCost(leaves));
    }
}

void OrbProjectTask::requestToRefreshCalculatablePropertiesOfTaskGroup(bool start, bool finish,
                                                                       bool completed, bool work,
                                                                       bool workcompleted,
                                                                       bool cost) {
    forEachChosenBox({start, finish, completed, work, workcompleted, cost},
                     [](auto& box) { box.requestRecalculation(); });
}

void OrbProjectTask::requestToRefreshAllCalculatablePropertiesOfTaskGroup() {
    forEachChosenBox(OrbTaskGroupValues::all(), [](auto& box) { box.requestRecalculation(); });
}

void OrbProjectTask::executeRequestToRefreshCalculatablePropertiesOfTaskGroup() {
    forEachChosenBox(OrbTaskGroupValues::all(),
                     [this](const auto& box) { box.executeRequestIfNeeded(*this); });
}

// --- Calculations ---

std::optional<platform::Date> OrbProjectTask::calculateGroupStart() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    warmChildren(&OrbProjectTask::_start);
    return lx::minOf(*_childs, [](const Ptr& child) { return child->start(); });
}

std::optional<platform::Date> OrbProjectTask::calculateGroupFinish() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    warmChildren(&OrbProjectTask::_finish);
    return lx::maxOf(*_childs, [](const Ptr& child) { return child->finish(); });
}

std::optional<std::int64_t> OrbProjectTask::calculateGroupCompletedPercentage() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    return groupCompletedPercentage(GroupLeaves(*this));
}

std::optional<OrbTaskWork> OrbProjectTask::calculateGroupWork() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    return groupWork(GroupLeaves(*this));
}

std::optional<std::int64_t> OrbProjectTask::calculateGroupWorkCompletedPercentage() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    return groupWorkCompletedPercentage(GroupLeaves(*this));
}

std::optional<OrbTaskCost> OrbProjectTask::calculateCost() const {
    if (!hasChilds()) {
        return std::nullopt;
    }
    return groupCost(GroupLeaves(*this));
}

std::int64_t OrbProjectTask::groupCompletedPercentage(const GroupLeaves& leaves) const {
    CompletionSums sums;
    leaves.forEachLeaf([&sums](const LeafFigure& leaf) { sums.add(leaf.days, leaf.completed); });
    return sums.result();
}

OrbTaskWork OrbProjectTask::groupWork(const GroupLeaves& leaves) const {
    warmChildren(&OrbProjectTask::_work);
    float total = 0.0f;
    leaves.forEachChild([&total](const OrbProjectTask& child, const LeafFigure* leaf) {
        total += leaf != nullptr ? leaf->work : child.work();
    });
    return OrbTaskWork::fixAmount(total);
}

std::int64_t OrbProjectTask::groupWorkCompletedPercentage(const GroupLeaves& leaves) const {
    WorkCompletionSums sums;
    leaves.forEachLeaf(
        [&sums](const LeafFigure& leaf) { sums.add(leaf.work, leaf.workCompleted, leaf.days); });
    return sums.result();
}

OrbTaskCost OrbProjectTask::groupCost(const GroupLeaves& leaves) const {
    warmChildren(&OrbProjectTask::_cost);
    float labor = 0.0f;
    leaves.forEachChild([&labor](const OrbProjectTask& child, const LeafFigure* leaf) {
        labor += leaf != nullptr ? leafLaborCostOf(child, [leaf] { return leaf->work; })
                                 : child.laborCost();
    });
    const float materials =
        lx::sum(*_childs, [](const Ptr& child) { return child->materialsCost(); });
    return OrbTaskCost(OrbTaskLaborCost::fix(labor), materials);
}

// --- Figures ---

std::int64_t OrbProjectTask::days() const {
    if (isMilestone()) {
        return 0;
    }
    return workingDaysOf(*this, project().get());
}

std::int64_t OrbProjectTask::duration() const {
    return isMilestone() ? 0 : lx::days(finish(), start());
}

platform::Date OrbProjectTask::finishForDisplay() const {
    return finish() - LxSeconds(1);
}

float OrbProjectTask::work() const {
    if (isMilestone()) {
        return 0.0f;
    }
    if (hasChilds()) {
        const OrbTaskWork derived = _work.value(*this);
        return derived.isFixAmount() ? *derived.amount() : 0.0f;
    }
    const auto project = this->project();
    return leafWorkOf(*this, project.get(), [&] { return workingDaysOf(*this, project.get()); });
}

float OrbProjectTask::laborCost() const {
    if (!hasChilds()) {
        return leafLaborCostOf(*this, [this] { return work(); });
    }
    const OrbTaskLaborCost labor = _cost.value(*this).laborCost;
    return labor.isFix() ? *labor.amount() : 0.0f;
}

float OrbProjectTask::estimatedAutoLaborCost() const {
    return autoLaborCostOf(*this, work());
}

float OrbProjectTask::materialsCost() const {
    const OrbTaskCost cost = hasChilds() ? _cost.value(*this) : _cost.storedValue;
    return cost.materialsCost.value_or(0.0f);
}

float OrbProjectTask::totalCost() const {
    return laborCost() + materialsCost();
}

bool OrbProjectTask::hasAssignment() const {
    return !hasChilds() && !isMilestone() && !_resources.isEmpty();
}

std::int64_t OrbProjectTask::tobeCompletePercentage() const {
    if (hasChilds()) {
        CompletionSums sums;
        leaf_figures::walkBelow(*this, [&sums](const OrbProjectTask& leaf) {
            sums.add(leaf.days(), leaf.tobeCompletePercentage());
        });
        return sums.result();
    }
    const platform::Date today = lx::toDayOnly(platform::Date::now());
    if (_start.storedValue >= today) {
        return 0;
    }
    if (today > _finish.storedValue) {
        return kComplete;
    }
    if (isMilestone()) {
        return 0;
    }
    const std::int64_t total = days();
    const auto project = this->project();
    if (total < 1 || !project) {
        return 0;
    }
    const std::int64_t done = project->calendar()->countOfWorkingDays(_start.storedValue, today);
    return saturatingMultiply(done, kComplete) / total;
}
