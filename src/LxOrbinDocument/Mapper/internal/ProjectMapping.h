#pragma once

#include <memory>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "LxOrbinDocument/Mapper/internal/BatchedTaskTree.h"

class OrbProject;

namespace project_mapping {

// DataMapService::map(const JsonProject&) with its task tree cut as `cutting` says; every
// cutting gives the same project, which is what the tests of the cutting compare.
std::shared_ptr<OrbProject> mapProject(const JsonProject& document,
                                       const task_tree_batches::Cutting& cutting);

}  // namespace project_mapping
