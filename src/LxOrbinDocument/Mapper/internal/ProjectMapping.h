#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreePasses.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"

class OrbProject;

// The steps of making a project from a document before and after its task tree is made, shared
// by the plain mapping (DataMapService) and the mapping in runs (DocumentTextMapping.h).
namespace project_mapping {

// The project of the document's header and team, without tasks; null when "Uid" is absent.
std::shared_ptr<OrbProject> mapHeaderAndTeam(const JsonProject& document);

// task_tree_passes::refreshGroupsCollectLinkTargetsAndNumber over a tree, with the leaf figures
// of its root.
using RefreshGroups =
    std::function<void(OrbLeafFigures& figures, task_tree_passes::LinkTargets& targets)>;

// Completes `project` with the tree of `root` (its dates refreshed; a default root, today to
// tomorrow, when null): the calendar from the root's dates and `dayExceptions`, then the groups'
// other values by `refreshGroups` (plainly when empty), then the links. Answers the debug lines
// telling the links refused, for the caller to log.
std::vector<std::string> completeProject(const std::shared_ptr<OrbProject>& project,
                                         task_tree_passes::Task root, std::size_t taskCount,
                                         const std::optional<std::string>& dayExceptions,
                                         const RefreshGroups& refreshGroups);

// DataMapService::map(document), the lines of the links refused kept in `linkLines`.
std::shared_ptr<OrbProject> mapPlainly(const JsonProject& document,
                                       std::vector<std::string>& linkLines);

}  // namespace project_mapping
