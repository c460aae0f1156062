#pragma once

#include <cstddef>
#include <memory>

class OrbProjectTask;

// While one lives on a thread, the completion, work, work completion and cost of the groups of
// one task tree read each leaf's figures (working days, work, stored percentages) once, keep them
// in the order of the leaves, and a group folds over its own leaves' run of them instead of walking
// its subtree. Refreshing every group of a large plan leaf to root would otherwise read each
// leaf once per group above it, from objects spread over the whole heap. The sums run in the
// same order over the same values, so every result is the one a plain walk gives.
//
// Only for stretches in which nothing changes in the tree, its tasks, project or calendar but
// the groups' derived values: the mapper's refresh after reading a document. Groups of other
// trees calculate as usual meanwhile; a scope opened inside another serves its own tree until
// it ends. A large tree's figures can be read side by side, and its subtrees' groups then
// refreshed side by side too, each thread joining the scope.
//
// Example:
//   OrbLeafFiguresScope figures(*root);
//   figures.readFiguresSideBySide(64);
//   lx::treeNavigateFromLeaf(root, [](const auto& task) {
//       task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures());
//   });
class OrbLeafFiguresScope {
public:
    explicit OrbLeafFiguresScope(const OrbProjectTask& root);
    ~OrbLeafFiguresScope();
    OrbLeafFiguresScope(const OrbLeafFiguresScope&) = delete;
    OrbLeafFiguresScope& operator=(const OrbLeafFiguresScope&) = delete;

    // Reads the figures of the leaves of the root's project now, cut into `slices` runs read
    // side by side on the calling thread and the pool, working days counted on a copy of the
    // project calendar's day map (made here when a leaf counts days, as the first figure read
    // would make it). A leaf whose days lie outside that map is read when a group asks for it,
    // as every leaf is without this call; the figures are the same either way. Answers whether
    // every leaf's figures are read now.
    bool readFiguresSideBySide(std::size_t slices);

    struct Figures;

    // Serves the figures of a scope living on another thread on this thread as well, while it
    // lives: for refreshing the groups of disjoint subtrees of the scope's tree side by side,
    // one thread per subtree, once readFiguresSideBySide has read every leaf's figures (the
    // threads then only read them).
    class Joining {
    public:
        explicit Joining(const OrbLeafFiguresScope& scope);
        ~Joining();
        Joining(const Joining&) = delete;
        Joining& operator=(const Joining&) = delete;

    private:
        Figures* outer_;
    };

private:
    const OrbProjectTask& root_;
    std::unique_ptr<Figures> figures_;
    Figures* outer_;
};
