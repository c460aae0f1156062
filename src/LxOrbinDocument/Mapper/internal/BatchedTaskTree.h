#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Mapper/internal/TaskRecordMapping.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFiguresScope.h"
#include "platform/foundation/Date.h"

namespace task_tree_batches {

using Task = task_mapping::Task;

// How a tree is cut.
struct Cutting {
    // A tree of fewer records is mapped whole on the calling thread: below about this many,
    // handing batches to other threads costs more than it saves (measured on 8 cores).
    std::size_t leastRecordsToCut = 8192;
    // About how many batches a cut tree is mapped in: enough more than there are threads for
    // batches of different costs to even out.
    std::size_t batches = 64;
};

// A document's task tree mapped in batches side by side. The tasks near the root whose subtrees
// are larger than a batch are split: mapped on the calling thread, their children's records cut
// into runs of siblings of about equal record counts. Each run is a batch, mapped with its
// subtrees on a thread of its own, which then refreshes the dates of its groups; the calling
// thread places every batch's tasks below their split parent in document order and refreshes the
// split tasks. A tree smaller than the cutting's least is one batch, mapped on the calling thread.
//
// The tree is the one the plain depth-first mapping makes (task_mapping::mapBelow from the root
// record, then group dates leaf to root): the same tasks in the same order, each made from its
// own record alone. A mapping changes only the tasks it makes and their children lists, and
// all the children of one task are made by one thread, or placed at once by the calling one.
//
// Made and used on one thread; the work it runs side by side is done when a call returns.
class BatchedTaskTree {
public:
    // Maps the tree of `rootRecord` in `project`: every task, its placeholder dates settled and
    // the dates of every group refreshed; nothing registered, no links resolved. `today` is the
    // day every task without usable dates falls back on.
    BatchedTaskTree(const std::shared_ptr<OrbProject>& project, const JsonTask& rootRecord,
                    const task_mapping::MemberIndex& team, platform::Date today,
                    const Cutting& cutting);
    BatchedTaskTree(const BatchedTaskTree&) = delete;
    BatchedTaskTree& operator=(const BatchedTaskTree&) = delete;

    // Null when the root record cannot be made.
    const Task& root() const { return root_; }
    std::size_t taskCount() const { return taskCount_; }

    // task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber over the whole tree, with the
    // same results. A cut tree whose leaves' figures `figures` (open over the root on this
    // thread) reads side by side is refreshed batch by batch side by side, and the split tasks
    // after them here.
    // Requires: the root is not null, and the project calendar is set up for the refresh.
    void refreshGroupsCollectLinkTargetsAndNumber(OrbLeafFiguresScope& figures,
                                                  task_tree_passes::LinkTargets& targets);

private:
    // Consecutive sibling records mapped with their subtrees on one thread: children of the
    // split task `split`, or the root record alone when nothing is split.
    struct Batch {
        Batch(std::size_t split, const JsonTask* first) : split(split), first(first) {}

        std::size_t split;
        const JsonTask* first;
        std::size_t count = 0;
        std::size_t records = 0;
        // Made by the mapping: the tasks of the records themselves, in order, and how many
        // tasks the batch made in all.
        std::vector<Task> tops;
        std::size_t taskCount = 0;
        // Set for the refresh: the nearest project task above the tops, and the sequence
        // number of the first top; made by it: the batch's link targets, leaf to root.
        const OrbProjectTask* owner = nullptr;
        std::int64_t firstNumber = 0;
        std::vector<std::pair<std::int64_t, task_tree_passes::LinkTarget>> targets;
    };

    // A task mapped on the calling thread because its subtree is larger than a batch, with what
    // its children come from in document order: batches, and tasks split in turn. Splits come
    // after their parents.
    struct Split {
        struct Piece {
            bool isBatch;
            std::size_t index;
        };

        const JsonTask* record;
        Task task;
        std::vector<Piece> pieces;
        // Set for the refresh: the nearest project task above the task and above its children.
        const OrbProjectTask* owner = nullptr;
        const OrbProjectTask* childOwner = nullptr;
    };

    void cut(const JsonTask& rootRecord, const std::vector<std::size_t>& sizes, std::size_t grain);
    void close(std::optional<Batch>& open);
    Task mapSplitTask(const Task& parent, const JsonTask& record);
    void mapBatches();
    void assemble();
    void placeForRefresh();
    void refreshBatch(Batch& batch);
    void collectInTreeOrder(task_tree_passes::LinkTargets& targets) const;

    const std::shared_ptr<OrbProject>& project_;
    const task_mapping::MemberIndex& team_;
    const platform::Date today_;
    const Cutting cutting_;
    // The calling thread's, for the split tasks.
    task_mapping::DayStarts dayStarts_;
    std::vector<Batch> batches_;
    std::vector<Split> splits_;
    Task root_;
    std::size_t taskCount_ = 0;
};

}  // namespace task_tree_batches
