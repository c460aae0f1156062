// Reading: a decoded document becomes a project. Writing is in DataMapServiceWriting.cpp.
#include "LxOrbinDocument/Mapper/DataMapService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LxLog/Log.h"
#include "LxOrbinDocument/Mapper/internal/ProjectMapping.h"
#include "LxOrbinDocument/Mapper/internal/TaskRecordMapping.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/StringExtensions.h"

using Task = DataMapService::Task;

namespace {

// These defaults apply when a header value is absent or outside its usable range.
constexpr float kDefaultDailyWorkingHours = 8.0f;
constexpr float kMaximumDailyWorkingHours = 24.0f;
constexpr float kDefaultCostRate = 1.0f;
constexpr float kDefaultTimespaceScale = 1.0f;
constexpr std::int64_t kDefaultRootId = 0;

// --- Header and team ---

// Entries without id or name cannot be told apart or shown, so they are left out.
void mapMembers(OrbProject& project, const JsonProject& document) {
    // An absent or empty list leaves the team as the project made it, because replaceMembers is
    // never called.
    if (!document.peoples || document.peoples->empty()) {
        return;
    }
    std::vector<std::shared_ptr<OrbProjectMember>> members;
    members.reserve(document.peoples->size());
    for (const JsonPeople& people : *document.peoples) {
        if (people.id && people.name) {
            // A missing cost rate becomes 1; photo and email pass through as optional values.
            members.push_back(OrbProjectMember::create(*people.id, *people.name, people.photoId,
                                                       people.email,
                                                       people.costRate.value_or(kDefaultCostRate)));
        }
    }
    project.team()->replaceMembers(members);
}

// The project's setters clamp too, but let a value that is not a number through; the
// comparisons that hold for a usable value catch that as well.
void mapHeader(OrbProject& project, const JsonProject& document) {
    // A NaN value fails both comparisons, so it also takes the default. For example, hours 0 or 30
    // become 8, 24 stays 24, and a rate of -2 becomes 1.
    const float hours = document.dailyWorkingHours.value_or(kDefaultDailyWorkingHours);
    const float rate = document.defaultCostRate.value_or(kDefaultCostRate);
    project.setColorIndex(document.colorIndex.value_or(0));
    project.setDailyWorkingHours(
        hours > 0.0f && hours <= kMaximumDailyWorkingHours ? hours : kDefaultDailyWorkingHours);
    project.setDefaultCostRate(rate >= 0.0f ? rate : kDefaultCostRate);
    // A blank or absent currency becomes "$".
    project.setCurrency(lx::isBlank(document.currency) ? "$" : *document.currency);
    project.setDisplayCurrencyAtBegin(document.displayCurrencyAtBegin.value_or(false));
    project.setNotes(document.notes);
    project.setTimespaceScale(document.timespaceScale.value_or(kDefaultTimespaceScale));
    project.setTimespaceOrginalTime(document.timespaceOrginalTime);
    project.setScreenOffsetY(document.screenOffsetY.value_or(0.0f));
    // An unknown raw link type falls back to finish-to-start.
    project.setTaskLinkType(OrbTaskLinkType::fromRawValue(document.taskLinkType.value_or(0))
                                .value_or(OrbTaskLinkType::finishToStart));
    project.setUserHasSetLinkType(document.userHasSetLinkType.value_or(false));
    project.setOnlyWorkingDayTaskSchedule(document.onlyWorkingDayTaskSchedule.value_or(false));
    project.setImageId(document.imageId);
    project.setPdfAuthorName(document.pdfAuthorName);
    project.setPdfBannerImageId(document.pdfBannerImageId);
}

Task defaultRoot(const std::shared_ptr<OrbProject>& project) {
    const platform::Date today = lx::toDayOnly(platform::Date::now());
    // The placeholder root runs from the start of today to the start of tomorrow.
    return OrbProjectTask::create(project, nullptr, kDefaultRootId, today, today + LxDays(1));
}

}  // namespace

std::shared_ptr<OrbProject> project_mapping::mapHeaderAndTeam(const JsonProject& document) {
    // This is the only case in which reading refuses a document.
    if (!document.uniqueId) {
        return nullptr;
    }
    auto project =
        OrbProject::create(*document.uniqueId, document.name.value_or("project"), document.version);
    mapMembers(*project, document);
    mapHeader(*project, document);
    return project;
}

// The calendar is made from the root's dates once they are derived, and links need the link
// targets that the group refresh collects.
std::vector<std::string> project_mapping::completeProject(
    const std::shared_ptr<OrbProject>& project, Task root, std::size_t taskCount,
    const std::optional<std::string>& dayExceptions, const RefreshGroups& refreshGroups) {
    // Without a mapped root, the default root is the single task, so the link targets are sized
    // for one.
    const bool mapped = root != nullptr;
    if (!mapped) {
        root = defaultRoot(project);
        taskCount = 1;
    }
    project->initializeByCalendarAndTeamAndRootTask(nullptr, std::nullopt, root);
    if (dayExceptions) {
        // Day exceptions are applied only after the initialization call, which is what the
        // calendar is reached through here.
        project->calendar()->setDayExceptionString(*dayExceptions);
    }
    // Sized by the task count, so the collecting pass sees every task the tree holds.
    task_tree_passes::LinkTargets targets(taskCount);
    {
        // Nothing but the groups' derived values changes while every group is refreshed.
        OrbLeafFigures leafFigures(*root);
        // A caller's refresh is used only for a mapped tree and only when one is given. The
        // default root and mapPlainly, which passes an empty one, always go through the standard
        // pass.
        if (mapped && refreshGroups) {
            refreshGroups(leafFigures, targets);
        } else {
            task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber(root, leafFigures, targets);
        }
    }
    // The returned lines describe the links dropped while resolving, one line each.
    return task_tree_passes::resolveTaskLinks(root, targets);
}

std::shared_ptr<OrbProject> project_mapping::mapPlainly(const JsonProject& jsonProject,
                                                        std::vector<std::string>& linkLines) {
    auto project = project_mapping::mapHeaderAndTeam(jsonProject);
    if (!project) {
        return nullptr;
    }
    // Built after the team is mapped, so tasks can find their resource members by id.
    const task_mapping::MemberIndex team(*project->team());
    task_mapping::DayStarts dayStarts(lx::toDayOnly(platform::Date::now()));
    Task root;
    std::size_t taskCount = 0;
    if (jsonProject.root) {
        // The root has no parent; a null result (for example, no "Uid") makes completeProject
        // supply the default root.
        root = task_mapping::mapTask(project, nullptr, *jsonProject.root, team, dayStarts,
                                     task_mapping::Placing::appended);
    }
    if (root) {
        // The count is the root plus every task mapBelow made. Group dates are recalculated before
        // completeProject, because the calendar is made from the root's derived dates.
        taskCount = 1 + task_mapping::mapBelow(project, root, *jsonProject.root, team, dayStarts);
        task_tree_passes::recalculateGroupDates(root);
    }
    linkLines =
        project_mapping::completeProject(project, root, taskCount, jsonProject.calendar, {});
    return project;
}

std::shared_ptr<OrbProject> DataMapService::map(const JsonProject& jsonProject) {
    std::vector<std::string> linkLines;
    auto project = project_mapping::mapPlainly(jsonProject, linkLines);
    // Dropped links are only logged at debug level; the project is returned regardless.
    for (const std::string& line : linkLines) {
        Log::debug(line);
    }
    return project;
}

Task DataMapService::map(const std::shared_ptr<OrbProject>& project, const Task& parent,
                         const JsonTask& jsonTask, bool includeChildren) {
    const task_mapping::MemberIndex team(*project->team());
    // Unlike the whole-project mapping, which seeds DayStarts with today, this one is
    // default-constructed.
    task_mapping::DayStarts dayStarts;
    Task top = task_mapping::mapTask(project, parent, jsonTask, team, dayStarts,
                                     task_mapping::Placing::appended);
    // Children are mapped only under a task that was actually made.
    if (top && includeChildren) {
        task_mapping::mapBelow(project, top, jsonTask, team, dayStarts);
    }
    return top;
}
