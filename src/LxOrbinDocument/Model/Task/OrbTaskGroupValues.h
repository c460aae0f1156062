#pragma once

// The derived values of a task with children, chosen by name: which ones a refresh recalculates.
//
// Example:
//   task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::dates());
//   task->refreshCalculatablePropertiesOfTaskGroup({.completed = true, .cost = true});
struct OrbTaskGroupValues {
    bool start = false;
    bool finish = false;
    bool completed = false;
    bool work = false;
    bool workCompleted = false;
    bool cost = false;

    // What a group's children's dates make.
    static constexpr OrbTaskGroupValues dates() { return {.start = true, .finish = true}; }
    // What the leaves' figures make, once the dates stand.
    static constexpr OrbTaskGroupValues figures() {
        return {.completed = true, .work = true, .workCompleted = true, .cost = true};
    }
    static constexpr OrbTaskGroupValues all() { return {true, true, true, true, true, true}; }
};
