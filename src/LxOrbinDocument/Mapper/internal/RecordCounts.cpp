#include "LxOrbinDocument/Mapper/internal/RecordCounts.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/ConcurrentPerform.h"

namespace record_counts {

namespace {

// Levels looked through for a wide one: a tree narrower than that so far down is as good as a
// chain, and is counted in one go.
constexpr std::size_t kDeepestWideLevel = 16;

// Appends the counts of `top`'s subtree to `sizes`, in pre-order.
void appendSizes(const JsonTask& top, std::vector<std::size_t>& sizes) {
    struct Frame {
        const JsonTask* record;
        std::size_t index;
        std::size_t next = 0;
    };
    sizes.push_back(0);
    std::vector<Frame> stack{{&top, sizes.size() - 1}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.record->childs && frame.next < frame.record->childs->size()) {
            const JsonTask* child = &(*frame.record->childs)[frame.next++];
            sizes.push_back(0);
            stack.push_back({child, sizes.size() - 1});
            continue;
        }
        sizes[frame.index] = sizes.size() - frame.index;
        stack.pop_back();
    }
}

// The records of the first level holding at least `wideLevel` records, in document order, and
// its depth; none found gives an empty list.
std::pair<std::vector<const JsonTask*>, std::size_t> wideLevelOf(const JsonTask& root,
                                                                 std::size_t wideLevel) {
    std::vector<const JsonTask*> level{&root};
    for (std::size_t depth = 0; depth <= kDeepestWideLevel; ++depth) {
        if (level.size() >= wideLevel) {
            return {std::move(level), depth};
        }
        std::vector<const JsonTask*> next;
        for (const JsonTask* record : level) {
            if (record->childs) {
                for (const JsonTask& child : *record->childs) {
                    next.push_back(&child);
                }
            }
        }
        if (next.empty()) {
            break;
        }
        level = std::move(next);
    }
    return {};
}

// The counts of the subtrees of `level`, side by side in runs of consecutive records; each
// run's counts follow one another in the order of its records.
std::vector<std::vector<std::size_t>> countSideBySide(const std::vector<const JsonTask*>& level,
                                                      std::size_t runs) {
    std::vector<std::vector<std::size_t>> counted(runs);
    platform::dispatch::concurrentPerform(runs, [&](std::size_t run) {
        const std::size_t end = level.size() * (run + 1) / runs;
        for (std::size_t index = level.size() * run / runs; index < end; ++index) {
            appendSizes(*level[index], counted[run]);
        }
    });
    return counted;
}

}  // namespace

// Records met and records waiting to be walked are all distinct: once they are that many
// together, the answer is known.
bool holdsAtLeast(const JsonTask& root, std::size_t records) {
    std::size_t met = 0;
    std::vector<const JsonTask*> pending{&root};
    while (!pending.empty()) {
        if (met + pending.size() >= records) {
            return true;
        }
        const JsonTask* record = pending.back();
        pending.pop_back();
        ++met;
        if (record->childs) {
            for (const JsonTask& child : *record->childs) {
                pending.push_back(&child);
                if (met + pending.size() >= records) {
                    return true;
                }
            }
        }
    }
    return met >= records;
}

// The levels above the wide one are walked here, and each record of the wide level, met in the
// same order as it was counted, takes its subtree's counts from its run.
std::vector<std::size_t> subtreeSizes(const JsonTask& root, std::size_t wideLevel) {
    const auto [level, levelDepth] = wideLevelOf(root, std::max<std::size_t>(wideLevel, 1));
    std::vector<std::size_t> sizes;
    if (level.empty()) {
        appendSizes(root, sizes);
        return sizes;
    }
    const std::vector<std::vector<std::size_t>> counted =
        countSideBySide(level, std::min(level.size(), std::max<std::size_t>(wideLevel, 1)));
    if (levelDepth == 0) {
        return counted.front();
    }
    std::size_t run = 0;
    std::size_t cursor = 0;
    const auto spliceNext = [&] {
        while (cursor == counted[run].size()) {
            ++run;
            cursor = 0;
        }
        const auto first = counted[run].begin() + static_cast<std::ptrdiff_t>(cursor);
        cursor += *first;
        sizes.insert(sizes.end(), first, first + static_cast<std::ptrdiff_t>(*first));
    };
    struct Frame {
        const JsonTask* record;
        std::size_t index;
        std::size_t depth;
        std::size_t next = 0;
    };
    std::size_t countedSizes = 0;
    for (const std::vector<std::size_t>& runSizes : counted) {
        countedSizes += runSizes.size();
    }
    sizes.reserve(countedSizes + level.size());
    sizes.push_back(0);
    std::vector<Frame> stack{{&root, 0, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.record->childs && frame.next < frame.record->childs->size()) {
            const JsonTask* child = &(*frame.record->childs)[frame.next++];
            const std::size_t depth = frame.depth + 1;
            if (depth == levelDepth) {
                spliceNext();
                continue;
            }
            sizes.push_back(0);
            stack.push_back({child, sizes.size() - 1, depth});
            continue;
        }
        sizes[frame.index] = sizes.size() - frame.index;
        stack.pop_back();
    }
    return sizes;
}

}  // namespace record_counts
