#pragma once

#include <cstdint>

// The derived values of a task with children, chosen by name: which ones a refresh recalculates.
//
// Example:
//   task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::dates());
//   task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::completed |
//                                                  OrbTaskGroupValues::cost);
class OrbTaskGroupValues {
public:
    enum Value : std::uint8_t {
        start = 1 << 0,
        finish = 1 << 1,
        completed = 1 << 2,
        work = 1 << 3,
        workCompleted = 1 << 4,
        cost = 1 << 5,
    };

    constexpr OrbTaskGroupValues() = default;
    constexpr OrbTaskGroupValues(Value value) : bits_(value) {}

    // Start and finish: what a group's children's dates make.
    static constexpr OrbTaskGroupValues dates() { return start | finish; }
    // Completion, work, work completion and cost: what the leaves' figures make, once the
    // dates stand.
    static constexpr OrbTaskGroupValues figures() {
        return completed | work | workCompleted | cost;
    }
    static constexpr OrbTaskGroupValues all() { return dates() | figures(); }

    // The values whose flag is true, in the order of the names above.
    static constexpr OrbTaskGroupValues chosen(bool start, bool finish, bool completed, bool work,
                                               bool workCompleted, bool cost) {
        return OrbTaskGroupValues(static_cast<std::uint8_t>(
            (start ? Value::start : 0) | (finish ? Value::finish : 0) |
            (completed ? Value::completed : 0) | (work ? Value::work : 0) |
            (workCompleted ? Value::workCompleted : 0) | (cost ? Value::cost : 0)));
    }

    constexpr bool contains(Value value) const { return (bits_ & value) != 0; }

    friend constexpr OrbTaskGroupValues operator|(OrbTaskGroupValues lhs, OrbTaskGroupValues rhs) {
        return OrbTaskGroupValues(static_cast<std::uint8_t>(lhs.bits_ | rhs.bits_));
    }
    friend constexpr OrbTaskGroupValues operator|(Value lhs, Value rhs) {
        return OrbTaskGroupValues(lhs) | OrbTaskGroupValues(rhs);
    }
    friend constexpr bool operator==(OrbTaskGroupValues, OrbTaskGroupValues) = default;

private:
    constexpr explicit OrbTaskGroupValues(std::uint8_t bits) : bits_(bits) {}

    std::uint8_t bits_ = 0;
};
