#pragma once

#include <cstdint>

#include "LxOrbinDocument/Model/Task/CaseValue.h"

enum class OrbTaskLinkCase : std::int64_t {
    finishToStart = 0,
    linkingList = 1,
};

// How a project links its tasks. A value: compare and hash it by case.
//
// Example:
//   const auto type = OrbTaskLinkType::fromRawValue(1).value_or(OrbTaskLinkType::finishToStart);
//   if (type == OrbTaskLinkType::linkingList) { ... }
class OrbTaskLinkType
    : public CaseValue<OrbTaskLinkType, OrbTaskLinkCase, OrbTaskLinkCase::linkingList> {
public:
    using CaseValue::CaseValue;
    using enum OrbTaskLinkCase;
};

template <>
struct std::hash<OrbTaskLinkType> : OrbTaskLinkType::Hash {};
