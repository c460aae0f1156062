#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFiguresScope.h"

class OrbProject;

// The steps of making a project from a document before and after its task tree is made, shared
// by the plain mapping (DataMapService) and the mapping in runs (DocumentTextMapping.h).
namespace project_mapping {

// The project of the document's header and team, without tasks; null when "Uid" is absent.
std::shared_ptr<OrbProject> mapHeaderAndTeam(const JsonProject& document);

// Refreshes the groups' other derived values, collects the link targets and numbers the tasks
// of a tree (task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber), with the leaves'
// figures served by a scope open over its root on the calling thread.
using RefreshGroups =
    std::function<void(OrbLeafFiguresScope& figures, task_tree_passes::LinkTargets& targets)>;

// Completes `project` with the tree of `root`, its tasks made and their dates refreshed, in this
// order: the project takes the root (a default one, today to tomorrow, when null) and the
// calendar made from the root's dates and `dayExceptions`; every group's other values are
// refreshed by `refreshGroups` (plainly for a default root), which needs the calendar; links are
// made from the targets collected. Answers the debug lines telling the links refused, for the
// caller to log where its road maps.
std::vector<std::string> completeProject(const std::shared_ptr<OrbProject>& project,
                                         task_tree_passes::Task root, std::size_t taskCount,
                                         const std::optional<std::string>& dayExceptions,
                                         const RefreshGroups& refreshGroups);

// DataMapService::map(document), the lines telling the links refused appended to `linkLines`
// instead of logged.
std::shared_ptr<OrbProject> mapPlainly(const JsonProject& document,
                                       std::vector<std::string>& linkLines);

}  // namespace project_mapping
