// The refresh of a batched task tree's derived values, link targets and sequence numbers,
// batch by batch side by side.
#include <vector>

#include "LxOrbinDocument/Mapper/internal/BatchedTaskTree.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace task_tree_batches {

using task_tree_passes::LinkTarget;
using task_tree_passes::LinkTargets;

// The batches' groups are refreshed first, each batch's on one thread with the figures read
// before; the split tasks then, leaf to root, here. Every group sees its children's final values
// either way, and the figures are the ones the plain walk reads. The link targets are entered in
// the order the plain walk meets them, so that the same task of a repeated id stays.
void BatchedTaskTree::refreshGroupsCollectLinkTargetsAndNumber(OrbLeafFiguresScope& figures,
                                                               LinkTargets& targets) {
    if (splits_.empty() || !figures.readFiguresSideBySide(cutting_.batches)) {
        task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber(root_, targets);
        return;
    }
    placeForRefresh();
    platform::dispatch::concurrentPerform(batches_.size(), [this, &figures](std::size_t index) {
        const OrbLeafFiguresScope::Joining joined(figures);
        refreshBatch(batches_[index]);
    });
    for (auto split = splits_.rbegin(); split != splits_.rend(); ++split) {
        split->task->refreshCalculatablePropertiesOfTaskGroup(false, false, true, true, true, true);
    }
    collectInTreeOrder(targets);
}

// In pre-order over the split tasks: each takes the next sequence number, and each batch the
// numbers of all its tasks from there on.
void BatchedTaskTree::placeForRefresh() {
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
        if (piece.isBatch) {
            Batch& batch = batches_[piece.index];
            batch.owner = split.childOwner;
            batch.firstNumber = nextNumber;
            nextNumber += static_cast<std::int64_t>(batch.taskCount);
            continue;
        }
        place(splits_[piece.index], split.childOwner);
        stack.push_back({piece.index});
    }
}

void BatchedTaskTree::refreshBatch(Batch& batch) {
    std::int64_t nextNumber = batch.firstNumber;
    for (const Task& top : batch.tops) {
        task_tree_passes::forEachFromLeaf(
            top, batch.owner,
            [&nextNumber](const Task& task) { task->assignGlobalSequenceNo(nextNumber); },
            [&batch](const Task& task, const OrbProjectTask* owner) {
                task->refreshCalculatablePropertiesOfTaskGroup(false, false, true, true, true,
                                                               true);
                if (!task->isGroupTask()) {
                    batch.targets.emplace_back(task->id(), LinkTarget{task.get(), owner});
                }
            });
    }
}

// Leaf to root over the split tasks, a batch's targets standing where its tasks stand.
void BatchedTaskTree::collectInTreeOrder(LinkTargets& targets) const {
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
        if (!piece.isBatch) {
            stack.push_back({piece.index});
            continue;
        }
        for (const auto& [id, target] : batches_[piece.index].targets) {
            targets.set(id, target);
        }
    }
}

}  // namespace task_tree_batches
