#include "LxOrbinDocument/Mapper/internal/TaskTreeInRuns.h"

#include <atomic>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/ConcurrentPerform.h"

namespace task_tree_in_runs {

using task_mapping::DayStarts;
using task_mapping::Placing;
using task_tree_passes::LinkTarget;
using task_tree_passes::LinkTargets;

TaskTreeInRuns::TaskTreeInRuns(const std::shared_ptr<OrbProject>& project,
                               const jsonRecord::ProjectDocumentAroundRuns& read,
                               const task_mapping::MemberIndex& team, platform::Date today,
                               const ReadRun& readRun)
    : project_(project), team_(team), today_(today), dayStarts_(today), runs_(read.places.size()) {
    mapSplits(read);
    mapRuns(readRun);
    assemble();
}

// Maps the records read around the runs in pre-order, and notes where each run's tasks go. A
// record that cannot be made leaves out its subtree, runs and all, as the plain mapping does.
void TaskTreeInRuns::mapSplits(const jsonRecord::ProjectDocumentAroundRuns& read) {
    // The runs of each record's list, in the order of the list.
    std::unordered_map<const JsonTask*, std::vector<std::size_t>> runsOf;
    for (std::size_t index = 0; index < read.places.size(); ++index) {
        runsOf[read.places[index].parent].push_back(index);
    }
    if (!read.document.root) {
        return;
    }
    const JsonTask& rootRecord = *read.document.root;
    const auto runsBelow = [&](const JsonTask& record) -> const std::vector<std::size_t>* {
        const auto found = runsOf.find(&record == &rootRecord ? nullptr : &record);
        return found == runsOf.end() ? nullptr : &found->second;
    };
    struct Frame {
        std::size_t split;
        const std::vector<std::size_t>* runs;
        std::size_t nextChild = 0;
        std::size_t nextRun = 0;
    };
    std::vector<Frame> stack;
    // Maps `record` below `parent` and goes down into it; false when it cannot be made.
    const auto enter = [&](const JsonTask& record, const Task& parent) {
        const std::vector<std::size_t>* runs = runsBelow(record);
        Task task = task_mapping::mapTask(project_, parent, record, team_, dayStarts_,
                                          Placing::later, runs != nullptr);
        if (!task) {
            return false;
        }
        stack.push_back({splits_.size(), runs});
        splits_.push_back({&record, std::move(task), {}});
        return true;
    };
    if (!enter(rootRecord, nullptr)) {
        return;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const std::size_t split = frame.split;
        const JsonTask& record = *splits_[split].record;
        if (frame.runs && frame.nextRun < frame.runs->size()) {
            const std::size_t run = (*frame.runs)[frame.nextRun];
            if (read.places[run].before == frame.nextChild) {
                ++frame.nextRun;
                runs_[run].split = split;
                splits_[split].pieces.push_back({true, run});
                continue;
            }
        }
        if (!record.childs || frame.nextChild == record.childs->size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t child = splits_.size();
        if (enter((*record.childs)[frame.nextChild++], splits_[split].task)) {
            splits_[split].pieces.push_back({false, child});
        }
    }
}

// Each run on a thread of its own, with its own day cache: a run changes only the tasks it
// makes. Every run is read, those left out too: the whole reading would refuse a document for a
// fault in them.
void TaskTreeInRuns::mapRuns(const ReadRun& readRun) {
    std::atomic<bool> failed = false;
    platform::dispatch::concurrentPerform(runs_.size(), [&](std::size_t index) {
        if (failed) {
            return;
        }
        std::vector<JsonTask> records;
        try {
            readRun(index, records);
        } catch (...) {
            failed = true;
            throw;
        }
        Run& run = runs_[index];
        if (!run.split) {
            return;
        }
        DayStarts dayStarts(today_);
        const Task& parent = splits_[*run.split].task;
        for (const JsonTask& record : records) {
            Task top =
                task_mapping::mapTask(project_, parent, record, team_, dayStarts, Placing::later);
            if (!top) {
                continue;
            }
            run.taskCount += 1 + task_mapping::mapBelow(project_, top, record, team_, dayStarts);
            task_tree_passes::recalculateGroupDates(top);
            run.tops.push_back(std::move(top));
        }
    });
}

// Split tasks come after their parents, so the last ones are refreshed first: every group then
// sees its children's final dates, as leaf to root.
void TaskTreeInRuns::assemble() {
    if (splits_.empty()) {
        return;
    }
    taskCount_ =
        std::accumulate(runs_.begin(), runs_.end(), splits_.size(),
                        [](std::size_t count, const Run& run) { return count + run.taskCount; });
    for (Split& split : splits_) {
        OrbProjectTask::Childs childs;
        for (const Split::Piece& piece : split.pieces) {
            if (piece.isRun) {
                const std::vector<Task>& tops = runs_[piece.index].tops;
                childs.insert(childs.end(), tops.begin(), tops.end());
            } else {
                childs.push_back(splits_[piece.index].task);
            }
        }
        split.task->appendCreatedChilds(std::move(childs));
        task_mapping::settlePlaceholderDates(*split.task, *split.record, dayStarts_);
    }
    for (auto split = splits_.rbegin(); split != splits_.rend(); ++split) {
        split->task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::dates());
    }
    root_ = splits_.front().task;
}

template <class Enter, class OnRun, class Leave>
void TaskTreeInRuns::walk(Enter&& enter, OnRun&& onRun, Leave&& leave) {
    struct Frame {
        std::size_t split;
        std::size_t next = 0;
    };
    enter(splits_.front(), nullptr);
    std::vector<Frame> stack{{0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Split& split = splits_[frame.split];
        if (frame.next == split.pieces.size()) {
            leave(split);
            stack.pop_back();
            continue;
        }
        const Split::Piece piece = split.pieces[frame.next++];
        if (piece.isRun) {
            onRun(runs_[piece.index], split);
        } else {
            enter(splits_[piece.index], &split);
            stack.push_back({piece.index});
        }
    }
}

// The runs' groups are refreshed first, each run's on one thread with the figures read before;
// the split tasks then, leaf to root, here. Every group sees its children's final values
// either way, and the figures are the ones the plain walk reads. Sequence numbers go in
// pre-order, each run taking the numbers of all its tasks from where it stands; the link
// targets are entered in the order the plain walk meets them, so that the same task of a
// repeated id stays.
void TaskTreeInRuns::refreshGroupsCollectLinkTargetsAndNumber(OrbLeafFigures& figures,
                                                              std::size_t slices,
                                                              LinkTargets& targets) {
    if (!figures.readFiguresSideBySide(slices)) {
        task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber(root_, figures, targets);
        return;
    }
    std::int64_t nextNumber = 0;
    walk(
        [&nextNumber](Split& split, const Split* parent) {
            split.owner = parent ? parent->childOwner : nullptr;
            split.childOwner = task_tree_passes::ownerOfChilds(split.task, split.owner);
            split.task->assignGlobalSequenceNo(nextNumber);
        },
        [&nextNumber](Run& run, const Split& split) {
            run.owner = split.childOwner;
            run.firstNumber = nextNumber;
            nextNumber += static_cast<std::int64_t>(run.taskCount);
        },
        [](const Split&) {});
    platform::dispatch::concurrentPerform(runs_.size(), [this, &figures](std::size_t index) {
        Run& run = runs_[index];
        std::int64_t number = run.firstNumber;
        for (const Task& top : run.tops) {
            task_tree_passes::forEachFromLeaf(
                top, run.owner,
                [&number](const Task& task, const OrbProjectTask*) {
                    task->assignGlobalSequenceNo(number);
                },
                [&run, &figures](const Task& task, const OrbProjectTask* owner) {
                    task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures(),
                                                                   figures);
                    if (!task->isGroupTask()) {
                        run.targets.emplace_back(task->id(), LinkTarget{task.get(), owner});
                    }
                });
        }
    });
    for (auto split = splits_.rbegin(); split != splits_.rend(); ++split) {
        split->task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures(),
                                                              figures);
    }
    walk([](const Split&, const Split*) {},
         [&targets](const Run& run, const Split&) {
             for (const auto& [id, target] : run.targets) {
                 targets.set(id, target);
             }
         },
         [&targets](const Split& split) {
             if (!split.task->isGroupTask()) {
                 targets.set(split.task->id(), LinkTarget{split.task.get(), split.owner});
             }
         });
}

}  // namespace task_tree_in_runs
