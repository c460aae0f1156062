#pragma once

#include <cstdint>

#include "LxOrbinDocument/Model/Task/CaseValue.h"

enum class ProjectTaskInnerCase : std::int64_t {
    common = 0,
    milestone = 1,
    project = 2,
};

// The kind a task stores. A value: compare and hash it by case.
//
// Example:
//   const auto inner = ProjectTaskInnerType::fromRawValue(2);   // project
class ProjectTaskInnerType
    : public CaseValue<ProjectTaskInnerType, ProjectTaskInnerCase, ProjectTaskInnerCase::project> {
public:
    using CaseValue::CaseValue;
    using enum ProjectTaskInnerCase;
};

enum class OrbProjectTaskCase : std::int64_t {
    milestone = 0,
    singleTask = 1,
    groupTask = 2,
    subProjectTask = 3,
    mainProjectTask = 4,
};

// The kind of a task as callers see it, derived from the stored kind, the children and the
// parent at every read (OrbProjectTask::type). A value: compare and hash it by case.
class OrbProjectTaskType : public CaseValue<OrbProjectTaskType, OrbProjectTaskCase,
                                            OrbProjectTaskCase::mainProjectTask> {
public:
    using CaseValue::CaseValue;
    using enum OrbProjectTaskCase;
};

template <>
struct std::hash<ProjectTaskInnerType> : ProjectTaskInnerType::Hash {};

template <>
struct std::hash<OrbProjectTaskType> : OrbProjectTaskType::Hash {};
