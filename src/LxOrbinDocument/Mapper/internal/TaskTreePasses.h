#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"

// The passes over a freshly mapped task tree that make its derived values, links and numbers.
// They change values and links, never the tree's shape, so they walk the child lists in place
// instead of copying each one (a plan of 100k tasks would copy 100k lists per pass), and keep
// their own stacks, whatever the depth of the tree.
namespace task_tree_passes {

using Task = std::shared_ptr<OrbProjectTask>;

// The nearest project task above the children of `task`, whose own is `owner`: as
// getRootTaskOfDirectProject() answers it, known from the way down instead of climbing up.
inline const OrbProjectTask* ownerOfChilds(const Task& task, const OrbProjectTask* owner) {
    return task->isMainOrSubProjectTask() ? task.get() : owner;
}

// Leaf to root: `leave(task, owner)` for `top` and every task below it, children before their
// parent, in document order; `owner` is the nearest project task above (`topOwner` for `top`,
// none for the root). `enter(task, owner)` is called for each task on the way down, in pre-order.
template <class Enter, class Leave>
void forEachFromLeaf(const Task& top, const OrbProjectTask* topOwner, Enter&& enter,
                     Leave&& leave) {
    struct Frame {
        const Task* task;
        const OrbProjectTask* owner;
        const OrbProjectTask* childOwner = nullptr;
        std::size_t next = 0;
    };
    enter(top, topOwner);
    std::vector<Frame> stack{{&top, topOwner}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const auto& childs = (*frame.task)->childs();
        if (childs && frame.next < childs->size()) {
            if (frame.next == 0) {
                frame.childOwner = ownerOfChilds(*frame.task, frame.owner);
            }
            const Task* child = &(*childs)[frame.next++];
            enter(*child, frame.childOwner);
            stack.push_back({child, frame.childOwner});
            continue;
        }
        const Frame done = frame;
        stack.pop_back();
        leave(*done.task, done.owner);
    }
}

// A link target and the nearest project task above it. Plain pointers: the table lives only
// while the tree that holds both is mapped.
struct LinkTarget {
    OrbProjectTask* task = nullptr;
    const OrbProjectTask* owner = nullptr;
};

// The link targets of a tree by task id; a later entry for an id replaces the earlier one.
// Ids of a plan are mostly small and close together, so those below about twice the number of
// tasks sit in a vector at their own index; other ids go to a hash map.
class LinkTargets {
public:
    explicit LinkTargets(std::size_t taskCount);

    void set(std::int64_t id, LinkTarget target);
    // Null when no target has that id.
    const LinkTarget* find(std::int64_t id) const;

private:
    std::vector<LinkTarget> dense_;
    std::unordered_map<std::int64_t, LinkTarget> sparse_;
};

// Refreshes the dates of every group below and with `top`, leaf to root, so that every group
// sees its children's final dates.
void recalculateGroupDates(const Task& top);

// Refreshes the other derived values of every group below and with `root`, leaf to root, with
// `figures` of its tree; enters each task that is not a common group (those are never linked) into
// `targets`, of several tasks with one id the last one met leaf to root staying; and gives every
// task its global sequence number in pre-order from 0, as
// OrbProjectTask::setGlobalSequenceNoInTaskTree does. One walk for the three: a walk of a large
// tree costs mostly its reads of every task.
void refreshGroupsCollectLinkTargetsAndNumber(const Task& root, OrbLeafFigures& figures,
                                              LinkTargets& targets);

// Makes the links the predecessor-id buffers name, in pre-order, and empties the buffers. A
// link holds only inside one project: both tasks must have the same nearest project task above
// them. Answers the debug lines telling the refused links, in order, for the caller to log.
std::vector<std::string> resolveTaskLinks(const Task& root, const LinkTargets& targets);

}  // namespace task_tree_passes
