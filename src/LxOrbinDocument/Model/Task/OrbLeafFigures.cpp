// The leaf figures of a tree: which leaves lie below which group, and their figures once read.
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "LxOrbinDocument/Model/Task/internal/LeafFigures.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace leaf_figures {

// A leaf answers its stored percentages.
LeafFigure leafFigureOf(const OrbProjectTask& leaf, const OrbProject* project, std::int64_t days) {
    return LeafFigure{.days = days,
                      .work = leafWorkOf(leaf, project, [days] { return days; }),
                      .completed = leaf.completePercentage(),
                      .workCompleted = leaf.workCompletePercentage()};
}

LeafFigure leafFigureOf(const OrbProjectTask& leaf) {
    const auto project = leaf.project();
    return leafFigureOf(leaf, project.get(), workingDaysOf(leaf, project.get()));
}

}  // namespace leaf_figures

using leaf_figures::LeafFigure;

OrbLeafFigures::OrbLeafFigures(const OrbProjectTask& root)
    : root_(root), table_(std::make_unique<Table>()) {
    std::vector<std::size_t> firstLeaves;
    leaf_figures::walkBelow(
        root, [this](const OrbProjectTask& leaf) { table_->leaves.push_back(&leaf); },
        [&](const OrbProjectTask&) { firstLeaves.push_back(table_->leaves.size()); },
        [&](const OrbProjectTask& group) {
            table_->runs.insert_or_assign(&group,
                                          Table::Run{firstLeaves.back(), table_->leaves.size()});
            firstLeaves.pop_back();
        });
    table_->figures.resize(table_->leaves.size());
}

OrbLeafFigures::~OrbLeafFigures() = default;

// Each slice writes only its own leaves' entries, and the groups fold over them once the call
// has returned. The project is compared by its shared count's identity: asking each leaf for
// its project would make every thread meet at that count.
bool OrbLeafFigures::readFiguresSideBySide(std::size_t slices) {
    const auto project = root_.project();
    const std::vector<const OrbProjectTask*>& leaves = table_->leaves;
    std::vector<std::optional<LeafFigure>>& figures = table_->figures;
    if (!project) {
        return leaves.empty();
    }
    const auto inProject = [&project](const OrbProjectTask& leaf) {
        return leaf.belongsTo(project);
    };
    // The calendar is asked only for a leaf that counts days, as a group's fold asks it.
    std::optional<OrbProjectCalendar::WorkingDayCounter> counter;
    if (std::ranges::any_of(leaves, [&](const OrbProjectTask* leaf) {
            return !leaf->isMilestone() && inProject(*leaf);
        })) {
        counter = project->calendar()->workingDayCounter();
    }
    const auto daysOf = [&](const OrbProjectTask& leaf) -> std::optional<std::int64_t> {
        if (!inProject(leaf)) {
            return std::nullopt;
        }
        if (leaf.isMilestone()) {
            return 0;
        }
        return counter->countOfWorkingDays(leaf.start(), leaf.finish());
    };
    std::atomic<bool> everyLeafRead = true;
    slices = std::clamp<std::size_t>(slices, 1, std::max<std::size_t>(leaves.size(), 1));
    platform::dispatch::concurrentPerform(slices, [&](std::size_t slice) {
        const std::size_t end = leaves.size() * (slice + 1) / slices;
        for (std::size_t index = leaves.size() * slice / slices; index < end; ++index) {
            const OrbProjectTask& leaf = *leaves[index];
            if (const auto days = daysOf(leaf)) {
                figures[index] = leaf_figures::leafFigureOf(leaf, project.get(), *days);
            } else {
                everyLeafRead = false;
            }
        }
    });
    return everyLeafRead;
}
