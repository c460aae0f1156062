#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "LxOrbinDocument/Json/JsonDocumentReader.h"
#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Mapper/internal/TaskRecordMapping.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"
#include "platform/foundation/Date.h"

namespace task_tree_in_runs {

using Task = task_mapping::Task;

// The task tree of a document read around runs of task-list elements
// (jsonRecord::readProjectDocumentAroundRuns) and of its runs: steps 3 to 5 of
// DocumentTextMapping.h, and the groups' refresh of step 6. The records around the runs ("split"
// tasks) are mapped on the calling thread. The tree is the one the plain mapping makes
// (task_mapping::mapBelow, then dates leaf to root); a run below a record that cannot be made is
// read and left out. Made and used on one thread; the work it runs side by side is done when a
// call returns.
class TaskTreeInRuns {
public:
    // Appends the tasks of run `index` to `tasks`; throws when the run cannot be read apart.
    using ReadRun = std::function<void(std::size_t index, std::vector<JsonTask>& tasks)>;

    // Maps the tree of `read` in `project`: every task, its placeholder dates settled and the
    // dates of every group refreshed; nothing registered, no links resolved. `today` is the day
    // every task without usable dates falls back on. Throws what `readRun` throws.
    TaskTreeInRuns(const std::shared_ptr<OrbProject>& project,
                   const jsonRecord::ProjectDocumentAroundRuns& read,
                   const task_mapping::MemberIndex& team, platform::Date today,
                   const ReadRun& readRun);
    TaskTreeInRuns(const TaskTreeInRuns&) = delete;
    TaskTreeInRuns& operator=(const TaskTreeInRuns&) = delete;

    // Null when the root record cannot be made.
    const Task& root() const { return root_; }
    std::size_t taskCount() const { return taskCount_; }

    // task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber over the whole tree, with the
    // same results. Once `figures` (of the root) has read every leaf's figures in `slices`
    // slices side by side, the runs' groups are refreshed side by side with them, and the tasks
    // above them after them here.
    // Requires: the root is not null, and the project calendar is set up.
    void refreshGroupsCollectLinkTargetsAndNumber(OrbLeafFigures& figures, std::size_t slices,
                                                  task_tree_passes::LinkTargets& targets);

private:
    // The tasks of one run's records, mapped below the split task `split` (none when it could
    // not be made).
    struct Run {
        std::optional<std::size_t> split;
        std::vector<Task> tops;
        std::size_t taskCount = 0;
        // Set for the refresh: the nearest project task above the tops, the first top's sequence
        // number; made by it: the run's link targets, leaf to root.
        const OrbProjectTask* owner = nullptr;
        std::int64_t firstNumber = 0;
        std::vector<std::pair<std::int64_t, task_tree_passes::LinkTarget>> targets;
    };

    // A task of a record read around the runs, with its children's runs and split tasks in
    // document order. Splits come after their parents.
    struct Split {
        struct Piece {
            bool isRun;
            std::size_t index;
        };

        const JsonTask* record;
        Task task;
        std::vector<Piece> pieces;
        // Set for the refresh: the nearest project task above the task and above its children.
        const OrbProjectTask* owner = nullptr;
        const OrbProjectTask* childOwner = nullptr;
    };

    void mapSplits(const jsonRecord::ProjectDocumentAroundRuns& read);
    void mapRuns(const ReadRun& readRun);
    void assemble();
    // Over the split tasks in tree order: `enter(split, parent)` on the way down (no parent for
    // the root), `onRun(run, split)` where each run of its list stands, `leave(split)` after its
    // children.
    template <class Enter, class OnRun, class Leave>
    void walk(Enter&& enter, OnRun&& onRun, Leave&& leave);

    const std::shared_ptr<OrbProject>& project_;
    const task_mapping::MemberIndex& team_;
    const platform::Date today_;
    // The calling thread's, for the split tasks.
    task_mapping::DayStarts dayStarts_;
    std::vector<Run> runs_;
    std::vector<Split> splits_;
    Task root_;
    std::size_t taskCount_ = 0;
};

}  // namespace task_tree_in_runs
