// The refresh of a task tree mapped in runs: derived values, link targets and sequence numbers,
// run by run side by side.
#include <vector>

#include "LxOrbinDocument/Mapper/internal/TaskTreeInRuns.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace task_tree_in_runs {

using task_tree_passes::LinkTarget;
using task_tree_passes::LinkTargets;

// The runs' groups are refreshed first, each run's on one thread with the figures read before;
// the split tasks then, leaf to root, here. Every group sees its children's final values
// either way, and the figures are the ones the plain walk reads. The link targets are entered in
// the order the plain walk meets them, so that the same task of a repeated id stays.
void TaskTreeInRuns::refreshGroupsCollectLinkTargetsAndNumber(OrbLeafFiguresScope& figures,
                                                              std::size_t slices,
                                                              LinkTargets& targets) {
    if (!figures.readFiguresSideBySide(slices)) {
        task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber(root_, targets);
        return;
    }
    placeForRefresh();
    platform::dispatch::concurrentPerform(runs_.size(), [this, &figures](std::size_t index) {
        const OrbLeafFiguresScope::Joining joined(figures);
        refreshRun(runs_[index]);
    });
    for (auto split = splits_.rbegin(); split != splits_.rend(); ++split) {
        split->task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures());
    }
    collectInTreeOrder(targets);
}

// In pre-order over the split tasks: each takes the next sequence number, and each run the
// numbers of all its tasks from there on.
void TaskTreeInRuns::placeForRefresh() {
    std::int64_t nextNumber = 0;
    const auto place = [&nextNumber](Split& split, const OrbProjectTask* owner) {
        split.owner = owner;
        split.childOwner = task_tree_passes::ownerOfChilds(split.task, owner);
        split.task->assignGlobalSequenceNo(nextNumber);
    };
    struct Frame {
        std::size_t split;
        std::size_t next = 0;
    };
    place(splits_.front(), nullptr);
    std::vector<Frame> stack{{0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Split& split = splits_[frame.split];
        if (frame.next == split.pieces.size()) {
            stack.pop_back();
            continue;
        }
        const Split::Piece piece = split.pieces[frame.next++];
        if (piece.isRun) {
            Run& run = runs_[piece.index];
            run.owner = split.childOwner;
            run.firstNumber = nextNumber;
            nextNumber += static_cast<std::int64_t>(run.taskCount);
            continue;
        }
        place(splits_[piece.index], split.childOwner);
        stack.push_back({piece.index});
    }
}

void TaskTreeInRuns::refreshRun(Run& run) {
    std::int64_t nextNumber = run.firstNumber;
    for (const Task& top : run.tops) {
        task_tree_passes::forEachFromLeaf(
            top, run.owner,
            [&nextNumber](const Task& task) { task->assignGlobalSequenceNo(nextNumber); },
            [&run](const Task& task, const OrbProjectTask* owner) {
                task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures());
                if (!task->isGroupTask()) {
                    run.targets.emplace_back(task->id(), LinkTarget{task.get(), owner});
                }
            });
    }
}

// Leaf to root over the split tasks, a run's targets standing where its tasks stand.
void TaskTreeInRuns::collectInTreeOrder(LinkTargets& targets) const {
    struct Frame {
        std::size_t split;
        std::size_t next = 0;
    };
    std::vector<Frame> stack{{0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Split& split = splits_[frame.split];
        if (frame.next == split.pieces.size()) {
            if (!split.task->isGroupTask()) {
                targets.set(split.task->id(), LinkTarget{split.task.get(), split.owner});
            }
            stack.pop_back();
            continue;
        }
        const Split::Piece piece = split.pieces[frame.next++];
        if (!piece.isRun) {
            stack.push_back({piece.index});
            continue;
        }
        for (const auto& [id, target] : runs_[piece.index].targets) {
            targets.set(id, target);
        }
    }
}

}  // namespace task_tree_in_runs
