#pragma once

#include <cstddef>
#include <memory>

class OrbProjectTask;

// The figures of the leaves of one task tree (working days, work, stored percentages), each read
// once and kept in the order of the leaves, for refreshing the groups of that tree: handed to
// OrbProjectTask::refreshCalculatablePropertiesOfTaskGroup, they let a group's completion, work,
// work completion and cost fold over its own leaves' run of them instead of walking its subtree.
// Refreshing every group of a large plan leaf to root would otherwise read each leaf once per
// group above it, from objects spread over the whole heap. The sums run in the same order over
// the same values, so every result is the one a plain walk gives.
//
// Only for stretches in which nothing changes in the tree, its tasks, project or calendar but
// the groups' derived values: the mapper's refresh after reading a document. A figure not read
// yet is read when a group first asks for it, so the figures belong to one thread at a time
// until readFiguresSideBySide has read them all; from then on they are only read, and the
// groups of disjoint subtrees may be refreshed with them side by side, one thread per subtree.
//
// Example:
//   OrbLeafFigures figures(*root);
//   figures.readFiguresSideBySide(64);
//   lx::treeNavigateFromLeaf(root, [&figures](const auto& task) {
//       task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures(), figures);
//   });
class OrbLeafFigures {
public:
    // Notes the leaves below `root` and the run of them below each group; reads no figure yet.
    explicit OrbLeafFigures(const OrbProjectTask& root);
    ~OrbLeafFigures();
    OrbLeafFigures(const OrbLeafFigures&) = delete;
    OrbLeafFigures& operator=(const OrbLeafFigures&) = delete;

    // Reads the figures of the leaves of the root's project now, cut into `slices` runs read
    // side by side on the calling thread and the pool, working days counted on a copy of the
    // project calendar's day map (made here when a leaf counts days, as the first figure read
    // would make it). A leaf whose days lie outside that map is read when a group asks for it,
    // as every leaf is without this call; the figures are the same either way. Answers whether
    // every leaf's figures are read now.
    bool readFiguresSideBySide(std::size_t slices);

    // The leaves, their runs and figures (internal/LeafFigures.h).
    struct Table;
    Table& table() const { return *table_; }

private:
    const OrbProjectTask& root_;
    std::unique_ptr<Table> table_;
};
