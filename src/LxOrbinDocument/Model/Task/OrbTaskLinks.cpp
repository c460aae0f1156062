/*
 * Keeps the two records of each link in step and walks the link graph. Each OrbTaskLinks holds a
 * predecessor and a successor OrbLinkCollection whose entries pair an id with a weak pointer;
 * stored() and links() skip entries whose task is gone, and links() also hides everything while
 * the task does not allow links. Adding or removing a link through OrbTaskLinks changes this
 * task's side and the opposite side of the other task. The graph walks share PathWalk, an explicit
 * stack with the set of tasks on the current path, so deep or cyclic graphs neither recurse nor
 * loop.
 */
#include "LxOrbinDocument/Model/Task/OrbTaskLinks.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_set>

#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "utility/CollectionExtensions.h"

using Task = OrbLinkCollection::Task;

namespace {

enum class Direction { predecessors, successors };

// The linked tasks on one side as the walks see them: none when the task does not allow links.
std::vector<Task> linkedOn(const OrbProjectTask& task, Direction direction) {
    OrbTaskLinks& links = task.links();
    // The cast gives the conditional a common type, since the two sibling pointer types do not
    // convert to each other; a null side (empty, or links not allowed) reads as no tasks.
    const OrbLinkCollection* side = direction == Direction::predecessors
                                        ? static_cast<OrbLinkCollection*>(links.predecessors())
                                        : links.successors();
    return side ? side->links().value_or(std::vector<Task>{}) : std::vector<Task>{};
}

// Whether a task linked on `side` has that id.
bool linksId(const OrbLinkCollection& side, std::int64_t taskId) {
    // links() is empty both when the task does not allow links and when nothing live is linked, so
    // either case answers false.
    const auto linked = side.links();
    return linked && std::ranges::any_of(
                         *linked, [taskId](const Task& task) { return task->id() == taskId; });
}

// A task under a walk, with the linked tasks it had when the walk reached it.
struct Frame {
    Task task;
    // A copy taken at push, so a handler that changes links does not shift what this frame walks;
    // next is the index of the next linked task to handle.
    std::vector<Task> linked;
    std::size_t next = 0;
};

// Link graphs come from files and may be deep or cyclic, so the walks keep their own stack and
// do not enter a task that is already on the current path.
class PathWalk {
public:
    PathWalk(const Task& start, Direction direction) : direction_(direction) { push(start); }

    bool onPath(const Task& task) const { return onPath_.contains(task.get()); }
    bool empty() const { return stack_.empty(); }
    Frame& top() { return stack_.back(); }

    void push(const Task& task) {
        stack_.push_back({task, linkedOn(*task, direction_)});
        onPath_.insert(task.get());
    }

    void pop() {
        // Erases from the set before popping, while back() still names the frame.
        onPath_.erase(stack_.back().task.get());
        stack_.pop_back();
    }

private:
    Direction direction_;
    std::vector<Frame> stack_;
    std::unordered_set<const OrbProjectTask*> onPath_;
};

// Post-order: the whole tree behind a linked task first, then handler(task, linked).
void walkDeepestFirst(const Task& start, Direction direction, const OrbLinkAction& handler) {
    PathWalk walk(start, direction);
    while (!walk.empty()) {
        Frame& top = walk.top();
        // A finished frame is popped and reported to its parent. For A with predecessor B, and B
        // with predecessor C, the calls come as handler(B, C), then handler(A, B).
        if (top.next == top.linked.size()) {
            walk.pop();
            if (!walk.empty()) {
                // top no longer refers to a live frame after the pop, so the parent is fetched
                // again; its next still points at the task just finished and only now advances.
                Frame& parent = walk.top();
                handler(parent.task, parent.linked[parent.next++]);
            }
            continue;
        }
        const Task linked = top.linked[top.next];
        // A link back onto the path, a self-link included, is reported but not entered, which is
        // what ends cycles.
        if (walk.onPath(linked)) {
            handler(top.task, linked);
            ++top.next;
            continue;
        }
        // push may reallocate the stack, so top is fetched again on the next turn rather than
        // kept.
        walk.push(linked);
    }
}

// Pre-order: action(task, linked), then the tree behind the linked task.
void walkNearestFirst(const Task& start, Direction direction, const OrbLinkAction& action) {
    PathWalk walk(start, direction);
    while (!walk.empty()) {
        Frame& top = walk.top();
        if (top.next == top.linked.size()) {
            walk.pop();
            continue;
        }
        // next advances before the push, which may reallocate and leave top dangling. For A with
        // predecessor B, and B with predecessor C, the calls come as action(A, B), then action(B,
        // C).
        const Task linked = top.linked[top.next++];
        action(top.task, linked);
        if (!walk.onPath(linked)) {
            walk.push(linked);
        }
    }
}

}  // namespace

// --- One side ---

// Entries whose task is gone (a task the project let go) no longer count as links.
std::vector<Task> OrbLinkCollection::stored() const {
    // Ignores whether the task allows links, so group tasks still see and can clear their hidden
    // entries.
    std::vector<Task> tasks;
    tasks.reserve(_links.size());
    for (const Entry& entry : _links) {
        if (Task task = entry.task.lock()) {
            tasks.push_back(std::move(task));
        }
    }
    return tasks;
}

void OrbLinkCollection::append(const Task& task) {
    // Dead entries are dropped here so the list does not keep growing; duplicates are not checked,
    // which addPredecessor does before calling.
    std::erase_if(_links, [](const Entry& entry) { return entry.task.expired(); });
    _links.push_back({task->id(), task});
}

bool OrbLinkCollection::isEmpty() const {
    // An empty list also counts as empty, since all_of holds over no entries.
    return !_node.allowLink() ||
           std::ranges::all_of(_links, [](const Entry& entry) { return entry.task.expired(); });
}

bool OrbLinkCollection::contains(const OrbProjectTask& task) const {
    if (!_node.allowLink()) {
        return false;
    }
    return std::ranges::any_of(_links, [&task](const Entry& entry) {
        // An entry whose task is gone never matches, even when its id equals.
        return entry.id == task.id() && !entry.task.expired();
    });
}

void OrbLinkCollection::removeLink(const OrbProjectTask& task) {
    if (!_node.allowLink()) {
        return;
    }
    // Only the first match goes; addPredecessor's checks keep a second one from being stored.
    lx::removeFirst(_links, [&task](const Entry& entry) {
        return entry.id == task.id() && !entry.task.expired();
    });
}

std::optional<std::vector<Task>> OrbLinkCollection::links() const {
    if (!_node.allowLink()) {
        return std::nullopt;
    }
    std::vector<Task> tasks = stored();
    // No live tasks gives nullopt rather than an empty vector, matching isEmpty().
    if (tasks.empty()) {
        return std::nullopt;
    }
    return tasks;
}

void OrbTaskPredecessors::navigate(const OrbLinkAction& action) const {
    // shared_from_this needs the task to be owned by a shared_ptr.
    walkNearestFirst(node().shared_from_this(), Direction::predecessors, action);
}

void OrbTaskSuccessors::navigate(const OrbLinkAction& action) const {
    walkNearestFirst(node().shared_from_this(), Direction::successors, action);
}

// --- Both sides ---

struct OrbTaskLinks::Backup {
    std::vector<OrbLinkCollection::Entry> predecessors;
    std::vector<OrbLinkCollection::Entry> successors;
};

OrbTaskLinks::OrbTaskLinks(OrbProjectTask& task)
    : _task(task), _predecessors(task), _successors(task) {}

OrbTaskLinks::~OrbTaskLinks() = default;

void OrbTaskLinks::addPredecessor(const Task& predecessor) {
    OrbTaskLinks& other = predecessor->links();
    // Each record is checked on its own, so a link present on only one side gets completed rather
    // than doubled.
    if (!other._successors.contains(_task)) {
        other._successors.append(_task.shared_from_this());
    }
    if (!_predecessors.contains(*predecessor)) {
        _predecessors.append(predecessor);
    }
}

void OrbTaskLinks::removePredecessor(const OrbProjectTask& predecessor) {
    predecessor.links()._successors.removeLink(_task);
    _predecessors.removeLink(predecessor);
}

OrbLinkCollection& OrbTaskLinks::side(bool predecessorSide) {
    return predecessorSide ? static_cast<OrbLinkCollection&>(_predecessors) : _successors;
}

void OrbTaskLinks::clear(const std::function<bool(const Task&)>& condition,
                         const std::function<void(const Task&)>& onPredecessRemoved,
                         const std::function<void(const Task&)>& onSuccessorRemoved) {
    clearSide(true, condition, onPredecessRemoved);
    clearSide(false, condition, onSuccessorRemoved);
}

// Works on a copy of the stored list: removing changes the list being walked.
void OrbTaskLinks::clearSide(bool predecessorSide,
                             const std::function<bool(const Task&)>& condition,
                             const std::function<void(const Task&)>& onRemoved) {
    OrbLinkCollection& mine = side(predecessorSide);
    // Walks a copy from stored(), so links hidden by a task that does not allow links are removed
    // too.
    for (const Task& other : mine.stored()) {
        if (!condition(other)) {
            continue;
        }
        // The opposite record lives on the other task's other side: for a predecessor, its
        // successors.
        other->links().side(!predecessorSide).removeLink(_task);
        mine.removeLink(*other);
        if (onRemoved) {
            onRemoved(other);
        }
    }
}

void OrbTaskLinks::backup() {
    // The copy holds weak pointers, so it keeps no task alive; restore skips tasks that are gone
    // by then.
    _backup = std::make_unique<Backup>(Backup{_predecessors._links, _successors._links});
}

void OrbTaskLinks::unlinkAll() {
    clear([](const Task&) { return true; });
    // After clear has removed every live link, only dead entries remain, and these drop them.
    _successors.clearStored();
    _predecessors.clearStored();
}

void OrbTaskLinks::restore() {
    if (!_backup) {
        return;
    }
    unlinkAll();
    for (const auto& entry : _backup->predecessors) {
        if (const Task predecessor = entry.task.lock()) {
            // addPredecessor writes both records, so each kept predecessor gets this task back
            // among its successors.
            addPredecessor(predecessor);
        }
    }
    const Task self = _task.shared_from_this();
    for (const auto& entry : _backup->successors) {
        if (const Task successor = entry.task.lock()) {
            // A kept successor is relinked from its own side, which also puts it back among this
            // task's successors.
            successor->links().addPredecessor(self);
        }
    }
}

bool OrbTaskLinks::isBackupEmpty() const {
    return !_backup || (_backup->predecessors.empty() && _backup->successors.empty());
}

std::int64_t OrbTaskLinks::predecessorCount() const {
    return static_cast<std::int64_t>(_predecessors.links().value_or(std::vector<Task>{}).size());
}

std::int64_t OrbTaskLinks::successorCount() const {
    return static_cast<std::int64_t>(_successors.links().value_or(std::vector<Task>{}).size());
}

bool OrbTaskLinks::hasDirectLinkWith(const OrbProjectTask& task) const {
    if (!task.allowLink() || !_task.allowLink()) {
        return false;
    }
    return _predecessors.contains(task) || _successors.contains(task);
}

std::optional<std::vector<Task>> OrbTaskLinks::directLinkedTasks() const {
    if (!_task.allowLink() || isEmpty()) {
        return std::nullopt;
    }
    std::vector<Task> tasks = _predecessors.links().value_or(std::vector<Task>{});
    std::ranges::move(_successors.links().value_or(std::vector<Task>{}), std::back_inserter(tasks));
    return tasks;
}

bool OrbTaskLinks::hasDirectPredecessor(std::int64_t taskId) const {
    return linksId(_predecessors, taskId);
}

bool OrbTaskLinks::hasDirectSuccessor(std::int64_t taskId) const {
    return linksId(_successors, taskId);
}

// Whether `task` can be reached along predecessors. Each task is looked at once, so shared
// chains cost no more than the graph's size and a cycle ends the search.
bool OrbTaskLinks::hasPredeccessorLinkWith(const OrbProjectTask& task) const {
    if (!task.allowLink() || !_task.allowLink()) {
        return false;
    }
    // Breadth-first with a seen set, so each task is expanded at most once.
    std::deque<const OrbProjectTask*> pending{&_task};
    std::unordered_set<const OrbProjectTask*> seen{&_task};
    while (!pending.empty()) {
        const OrbProjectTask* current = pending.front();
        pending.pop_front();
        // Tasks that do not allow links yield no predecessors, so a chain stops there.
        for (const Task& predecessor : linkedOn(*current, Direction::predecessors)) {
            // Tested before the seen check, so asking about this task itself answers true when a
            // cycle leads back to it.
            if (predecessor->id() == task.id()) {
                return true;
            }
            if (seen.insert(predecessor.get()).second) {
                pending.push_back(predecessor.get());
            }
        }
    }
    return false;
}

void OrbTaskLinks::navigatePredecessorTree(const OrbLinkAction& handler) const {
    walkDeepestFirst(_task.shared_from_this(), Direction::predecessors, handler);
}

void OrbTaskLinks::navigateSuccessorTree(const OrbLinkAction& handler) const {
    walkDeepestFirst(_task.shared_from_this(), Direction::successors, handler);
}
