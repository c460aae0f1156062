#pragma once

#include <cstddef>
#include <vector>

#include "LxOrbinDocument/Json/JsonTask.h"

namespace record_counts {

// Whether the tree of `root` holds at least `records` records; reads no more than that many.
bool holdsAtLeast(const JsonTask& root, std::size_t records);

// The number of records of each subtree of `root`, the record itself included, in pre-order:
// the first entry is the whole tree's, a record's first child follows it, and its next sibling
// comes a subtree later.
//
// The subtrees below the first level of the tree that holds at least `wideLevel` records are
// counted side by side (on the calling thread and the pool): a large document's records lie
// far from one another, and one thread reading them all would take as long as mapping a good share
// of them. A tree with no level that wide within its first levels is counted on the calling thread.
std::vector<std::size_t> subtreeSizes(const JsonTask& root, std::size_t wideLevel);

}  // namespace record_counts
