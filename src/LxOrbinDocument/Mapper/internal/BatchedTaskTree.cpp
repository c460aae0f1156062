// Cutting a task tree into batches and mapping them. The refresh of the derived values is in
// BatchedTaskTreeRefresh.cpp.
#include "LxOrbinDocument/Mapper/internal/BatchedTaskTree.h"

#include <algorithm>

#include "LxOrbinDocument/Mapper/internal/RecordCounts.h"
#include "platform/dispatch/ConcurrentPerform.h"

namespace task_tree_batches {

using task_mapping::DayStarts;
using task_mapping::Placing;

BatchedTaskTree::BatchedTaskTree(const std::shared_ptr<OrbProject>& project,
                                 const JsonTask& rootRecord, const task_mapping::MemberIndex& team,
                                 platform::Date today, const Cutting& cutting)
    : project_(project), team_(team), today_(today), cutting_(cutting), dayStarts_(today) {
    if (!record_counts::holdsAtLeast(rootRecord, cutting.leastRecordsToCut)) {
        batches_.emplace_back(0, &rootRecord).count = 1;
    } else {
        const std::size_t batches = std::max<std::size_t>(cutting.batches, 1);
        const std::vector<std::size_t> sizes = record_counts::subtreeSizes(rootRecord, batches);
        cut(rootRecord, sizes, std::max<std::size_t>(1, sizes.front() / batches));
    }
    mapBatches();
    assemble();
}

// Splits, on the way down, every record whose subtree is larger than `grain` records and
// gathers the runs of its other children into batches of at most `grain` records. Split tasks are
// mapped here, in pre-order; a record that cannot be made leaves out its subtree, as the plain
// mapping does.
void BatchedTaskTree::cut(const JsonTask& rootRecord, const std::vector<std::size_t>& sizes,
                          std::size_t grain) {
    Task root = mapSplitTask(nullptr, rootRecord);
    if (!root) {
        return;
    }
    struct Frame {
        std::size_t split;
        // The next child and the pre-order index of its record.
        std::size_t next;
        std::size_t index;
        std::optional<Batch> open;
    };
    splits_.push_back({&rootRecord, std::move(root), {}});
    std::vector<Frame> stack;
    stack.push_back({0, 0, 1, std::nullopt});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JsonTask& record = *splits_[frame.split].record;
        if (!record.childs || frame.next == record.childs->size()) {
            close(frame.open);
            stack.pop_back();
            continue;
        }
        const JsonTask& child = (*record.childs)[frame.next++];
        const std::size_t childIndex = frame.index;
        const std::size_t size = sizes[childIndex];
        frame.index += size;
        if (size > grain) {
            close(frame.open);
            const std::size_t parent = frame.split;
            if (Task task = mapSplitTask(splits_[parent].task, child)) {
                splits_[parent].pieces.push_back({false, splits_.size()});
                stack.push_back({splits_.size(), 0, childIndex + 1, std::nullopt});
                splits_.push_back({&child, std::move(task), {}});
            }
            continue;
        }
        if (frame.open && frame.open->records + size > grain) {
            close(frame.open);
        }
        if (!frame.open) {
            frame.open.emplace(frame.split, &child);
        }
        ++frame.open->count;
        frame.open->records += size;
    }
}

void BatchedTaskTree::close(std::optional<Batch>& open) {
    if (!open) {
        return;
    }
    splits_[open->split].pieces.push_back({true, batches_.size()});
    batches_.push_back(std::move(*open));
    open.reset();
}

Task BatchedTaskTree::mapSplitTask(const Task& parent, const JsonTask& record) {
    return task_mapping::mapTask(project_, parent, record, team_, dayStarts_, Placing::later);
}

// Each batch on a thread of its own, with its own day cache: a batch changes only the tasks it
// makes, and reads its tops' parent, a split task, only to point at it.
void BatchedTaskTree::mapBatches() {
    platform::dispatch::concurrentPerform(batches_.size(), [this](std::size_t index) {
        Batch& batch = batches_[index];
        DayStarts dayStarts(today_);
        const Task parent = splits_.empty() ? nullptr : splits_[batch.split].task;
        for (std::size_t offset = 0; offset < batch.count; ++offset) {
            const JsonTask& record = batch.first[offset];
            Task top =
                task_mapping::mapTask(project_, parent, record, team_, dayStarts, Placing::later);
            if (!top) {
                continue;
            }
            batch.taskCount += 1 + task_mapping::mapBelow(project_, top, record, team_, dayStarts);
            task_tree_passes::recalculateGroupDates(top);
            batch.tops.push_back(std::move(top));
        }
    });
}

// Split tasks come after their parents, so the last ones are refreshed first: every group then
// sees its children's final dates, as leaf to root.
void BatchedTaskTree::assemble() {
    if (splits_.empty()) {
        // The root batch, unless the cut found the root record unusable.
        if (!batches_.empty() && !batches_.front().tops.empty()) {
            root_ = batches_.front().tops.front();
            taskCount_ = batches_.front().taskCount;
        }
        return;
    }
    taskCount_ = splits_.size();
    for (const Batch& batch : batches_) {
        taskCount_ += batch.taskCount;
    }
    for (Split& split : splits_) {
        OrbProjectTask::Childs childs;
        for (const Split::Piece& piece : split.pieces) {
            if (piece.isBatch) {
                const std::vector<Task>& tops = batches_[piece.index].tops;
                childs.insert(childs.end(), tops.begin(), tops.end());
            } else {
                childs.push_back(splits_[piece.index].task);
            }
        }
        split.task->appendCreatedChilds(std::move(childs));
        task_mapping::settlePlaceholderDates(*split.task, *split.record, dayStarts_);
    }
    for (auto split = splits_.rbegin(); split != splits_.rend(); ++split) {
        split->task->refreshCalculatablePropertiesOfTaskGroup(true, true, false, false, false,
                                                              false);
    }
    root_ = splits_.front().task;
}

}  // namespace task_tree_batches
