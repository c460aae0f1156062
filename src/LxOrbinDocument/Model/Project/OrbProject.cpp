/*
 * Implements the project plan: setters that clamp two values, a root and calendar made on demand,
 * and child-editing operations that run the task's side first and then keep the id registry in
 * step. The root and calendar are mutable so that const readers can create them, and the calendar
 * uses the root's dates only when a root already exists. createNewTaskId seeds itself once from
 * the tree and then counts up, while registerTree and unregisterTree walk a whole subtree so that
 * every descendant's registry entry follows a branch moved in or out.
 */
#include "LxOrbinDocument/Model/Project/OrbProject.h"

#include <algorithm>

#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "utility/CollectionExtensions.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/LxTreeNode.h"
#include "utility/LxUniqueIdentifier.h"

using Task = OrbProject::Task;

namespace {

constexpr float kDefaultCostRate = 1.0f;
constexpr float kDefaultDailyWorkingHours = 8.0f;
constexpr float kHoursOfADay = 24.0f;

// Midnight of the current day, the start for a root or calendar made on demand.
platform::Date today() {
    return lx::toDayOnly(platform::Date::now());
}

}  // namespace

std::shared_ptr<OrbProject> OrbProject::create(std::string uid, std::string name,
                                               std::optional<std::string> version) {
    // Built with new because the constructor is private; holding it in a shared_ptr is what later
    // lets root() call shared_from_this.
    return std::shared_ptr<OrbProject>(
        new OrbProject(std::move(uid), std::move(name), std::move(version)));
}

OrbProject::OrbProject(std::string uid, std::string name, std::optional<std::string> version)
    : _uniqueId(std::move(uid)),
      _name(std::move(name)),
      _version(version ? std::move(*version) : LxUniqueIdentifier::shared().uuidString()) {}

OrbProject::~OrbProject() = default;

void OrbProject::setDefaultCostRate(float defaultCostRate) {
    // Example: -0.5 is stored as 1.0, while 0 and 3.2 are kept.
    _defaultCostRate = defaultCostRate < 0.0f ? kDefaultCostRate : defaultCostRate;
}

void OrbProject::setDailyWorkingHours(float dailyWorkingHours) {
    // Example: 0 and 25 both become 8.0, while 7.5 and exactly 24 are kept.
    const bool outside = dailyWorkingHours <= 0.0f || dailyWorkingHours > kHoursOfADay;
    _dailyWorkingHours = outside ? kDefaultDailyWorkingHours : dailyWorkingHours;
}

const Task& OrbProject::root() const {
    if (!_root) {
        const platform::Date start = today();
        // shared_from_this in a const method yields a pointer to const, but the new root refers
        // back to a mutable project; this needs the project to be owned by a shared_ptr, which
        // create() gives.
        auto self = std::const_pointer_cast<OrbProject>(shared_from_this());
        _root = OrbProjectTask::create(self, nullptr, 0, start, start + LxDays(1));
    }
    return _root;
}

const std::shared_ptr<OrbProjectCalendar>& OrbProject::calendar() const {
    if (!_calendar) {
        // Reading _root directly keeps this from making a root; with none, the calendar runs from
        // today to today.
        const platform::Date start = _root ? _root->start() : today();
        const platform::Date finish = _root ? _root->finish() : start;
        _calendar = OrbProjectCalendar::create(start, finish, "");
    }
    return _calendar;
}

void OrbProject::registerTask(const Task& task) {
    _taskDict.set(task->id(), task);
}

void OrbProject::registerTree(const Task& top) {
    lx::treeNavigateInPlace(top, true, [this](const Task& task) { registerTask(task); });
}

void OrbProject::unregisterTree(const Task& top) {
    lx::treeNavigateInPlace(top, true, [this](const Task& task) { _taskDict.erase(task->id()); });
}

void OrbProject::initializeByCalendarAndTeamAndRootTask(
    std::shared_ptr<OrbProjectCalendar> calendar,
    const std::optional<std::vector<std::shared_ptr<OrbProjectMember>>>& teamMembers,
    const Task& rootTask) {
    if (calendar) {
        _calendar = std::move(calendar);
    }
    if (teamMembers) {
        for (const auto& member : *teamMembers) {
            _team->add(member);
        }
    }
    if (!_root && rootTask) {
        _root = rootTask;
        registerTree(_root);
    }
}

std::int64_t OrbProject::createNewTaskId() {
    // The seed is taken once from the largest id in the tree, and root() here makes a root when
    // none exists. Example: a largest id of 41 answers 42, then 43; with only negative ids the
    // scan stays at 0 and the first answer is 1.
    if (!_taskIdSeed) {
        std::int64_t largest = 0;
        lx::treeNavigate(root(), true,
                         [&largest](const Task& task) { largest = std::max(largest, task->id()); });
        _taskIdSeed = largest;
    }
    return *(_taskIdSeed = *_taskIdSeed + 1);
}

bool OrbProject::isMemberBeAssignedToAnyTask(std::int64_t memberId) const {
    return _root && lx::treeSearch(_root, false, [memberId](const Task& task) {
               return task->resources().isMemberIncluded(memberId);
           });
}

void OrbProject::addChild(const Task& parentTask, const Task& childTask) {
    if (parentTask->addChild(childTask)) {
        registerTree(childTask);
    }
}

void OrbProject::insertChild(const Task& parentTask, const Task& childTask, std::int64_t index) {
    if (parentTask->insertChild(childTask, index)) {
        registerTree(childTask);
    }
}

void OrbProject::insertChild(const Task& parentTask, const Task& childTask, const Task& baseTask,
                             bool belowBaseTask) {
    if (parentTask->insertChild(childTask, baseTask, belowBaseTask)) {
        registerTree(childTask);
    }
}

Task OrbProject::createChild(const Task& parentTask, std::int64_t newChildTaskId,
                             platform::Date start, platform::Date finish) {
    Task child = parentTask->createChild(newChildTaskId, start, finish);
    // Only the new task is registered, as it has no children yet.
    registerTask(child);
    return child;
}

Task OrbProject::createChildAfter(const Task& parentTask, std::int64_t previousChildTaskId,
                                  std::int64_t newChildTaskId, platform::Date start,
                                  platform::Date finish) {
    Task child = parentTask->createChildAfter(previousChildTaskId, newChildTaskId, start, finish);
    registerTask(child);
    return child;
}

void OrbProject::removeChild(const Task& parentTask, const Task& childTask) {
    // Unregistering before the removal still reaches the child's subtree through its own child
    // lists, which the removal below leaves as they are.
    unregisterTree(childTask);
    if (parentTask->_childs) {
        lx::removeFirst(*parentTask->_childs,
                        [&childTask](const Task& child) { return *child == *childTask; });
        parentTask->forgetChildIndex();
    }
    childTask->_parent.reset();
}

void OrbProject::removeChildByRange(const Task& parentTask, std::int64_t fromIndex,
                                    std::int64_t toIndex) {
    parentTask->removeChildByRange(fromIndex, toIndex, *this);
}

void OrbProject::changeChildIndex(const Task& parentTask, const Task& task, std::int64_t newIndex,
                                  const std::function<void(const Task&)>& sequenceChanged) {
    // Reordering keeps every id in the tree, so the registry needs no change here.
    parentTask->changeChildIndex(task, newIndex, sequenceChanged);
}
