/*
 * Runs the passes over a freshly mapped task tree: an id-to-target table holding each target's
 * owning project task, a leaf-to-root refresh of group dates, one walk that numbers tasks,
 * refreshes group figures and fills the table, and the turning of predecessor ids into links
 * against that table. Every pass is built on forEachFromLeaf, so numbers go out on the way down,
 * while refreshes and table entries come after a task's children; resolveTaskLinks needs the table
 * filled first.
 */
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"

#include "LxOrbinDocument/Model/Task/OrbTaskLinks.h"
#include "utility/NumberConversions.h"

namespace task_tree_passes {

namespace {

// Below this many slots the vector is used whatever the count: a small plan never reaches the
// map.
constexpr std::size_t kLeastDenseSize = 64;

}  // namespace

// Example: 100 tasks give 200 dense slots and 10 tasks still give 64; an untouched slot holds a
// null task, which find reads as absent.
LinkTargets::LinkTargets(std::size_t taskCount)
    : dense_(std::max(kLeastDenseSize, 2 * taskCount)) {}

void LinkTargets::set(std::int64_t id, LinkTarget target) {
    // Negative ids, and ids at or past the slot count such as 250 with 200 slots, go to the hash
    // map instead.
    if (id >= 0 && static_cast<std::uint64_t>(id) < dense_.size()) {
        dense_[static_cast<std::size_t>(id)] = target;
        return;
    }
    sparse_.insert_or_assign(id, target);
}

const LinkTarget* LinkTargets::find(std::int64_t id) const {
    if (id >= 0 && static_cast<std::uint64_t>(id) < dense_.size()) {
        const LinkTarget& target = dense_[static_cast<std::size_t>(id)];
        return target.task ? &target : nullptr;
    }
    const auto found = sparse_.find(id);
    return found == sparse_.end() ? nullptr : &found->second;
}

void recalculateGroupDates(const Task& top) {
    forEachFromLeaf(
        top, nullptr, [](const Task&, const OrbProjectTask*) {},
        [](const Task& task, const OrbProjectTask*) {
            task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::dates());
        });
}

void refreshGroupsCollectLinkTargetsAndNumber(const Task& root, OrbLeafFigures& figures,
                                              LinkTargets& targets) {
    // Numbers are handed out in the enter step, so in pre-order, while groups are refreshed only
    // in the leave step, after all their children.
    std::int64_t nextNumber = 0;
    forEachFromLeaf(
        root, nullptr,
        [&nextNumber](const Task& task, const OrbProjectTask*) {
            task->assignGlobalSequenceNo(nextNumber);
        },
        [&figures, &targets](const Task& task, const OrbProjectTask* owner) {
            task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures(), figures);
            if (!task->isGroupTask()) {
                targets.set(task->id(), LinkTarget{task.get(), owner});
            }
        });
}

// The root is above every task and below none, so a link to it is refused.
std::vector<std::string> resolveTaskLinks(const Task& root, const LinkTargets& targets) {
    std::vector<std::string> refused;
    const auto resolve = [&](const Task& task, const OrbProjectTask* owner) {
        // Tasks with no buffer, groups and tasks with no project task above them return before the
        // buffer is cleared, so they keep it.
        if (!task->predecessorIdListBuf() || task->isGroupTask() || owner == nullptr) {
            return;
        }
        for (const std::int64_t targetId : *task->predecessorIdListBuf()) {
            // Common groups were left out of the targets, and nothing here changes a task's
            // kind or children, so a target found is never one.
            const LinkTarget* found = targets.find(targetId);
            if (found == nullptr) {
                continue;
            }
            OrbProjectTask& target = *found->task;
            // A target with no project task above it cannot be linked; one whose owner differs by
            // id from the linking task's owner is refused as cross-project.
            if (found->owner == nullptr) {
                refused.push_back("Invalid link -  task " + lx::toString(target.id()) +
                                  " is not in any project");
            } else if (found->owner->id() == owner->id()) {
                task->links().addPredecessor(target.shared_from_this());
            } else {
                refused.push_back("Invalid link - cross project link between task " +
                                  lx::toString(task->id()) + " and " + lx::toString(target.id()));
            }
        }
        task->clearPredecessorIdListBuf();
    };
    forEachFromLeaf(root, nullptr, resolve, [](const Task&, const OrbProjectTask*) {});
    return refused;
}

}  // namespace task_tree_passes
