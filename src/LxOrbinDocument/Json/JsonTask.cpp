/*
 * Reads a task kind from its bare integer, refusing numbers outside the known cases, and checks
 * how deep a task tree nests without recursion, so reading can refuse trees deeper than
 * kMaximumTaskLevel. nestsTasksDeeperThan keeps a stack of child lists, each with a cursor to its
 * next unvisited child.
 */
#include "LxOrbinDocument/Json/JsonTask.h"

#include <string>
#include <vector>

JsonTaskType JsonTaskType::decode(const platform::json::Value& value) {
    const auto rawValue = value.decode<std::int64_t>();
    const auto type = fromRawValue(rawValue);
    if (!type) {
        value.dataCorrupted("Cannot initialize JsonTaskType from invalid Int value " +
                            std::to_string(rawValue));
    }
    return *type;
}

platform::json::DecodingError tasksNestedTooDeep() {
    return platform::json::DecodingError(platform::json::DecodingError::Kind::dataCorrupted,
                                         {platform::json::CodingKey::key("Root")},
                                         "Tasks are nested more than " +
                                             std::to_string(kMaximumTaskLevel) +
                                             " levels below the root");
}

// One frame per level with children, so the walk takes memory in proportion to the depth it
// reached, however wide the tree.
bool nestsTasksDeeperThan(const JsonTask& task, std::size_t levels) {
    const auto hasChilds = [](const JsonTask& node) {
        return node.childs && !node.childs->empty();
    };
    if (!hasChilds(task)) {
        return false;
    }
    struct Frame {
        const std::vector<JsonTask>* childs;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    // The children in the frame at stack.size() - 1 stand stack.size() levels down.
    for (const JsonTask* parent = &task; parent;) {
        // Pushing now would put children levels + 1 down; e.g. with levels 1, the root's children
        // are pushed, a child with children becomes parent, and stack size 1 equals levels, so
        // true.
        if (stack.size() == levels) {
            return true;
        }
        stack.push_back({&*parent->childs});
        parent = nullptr;
        while (!parent && !stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.childs->size()) {
                stack.pop_back();
            } else if (const JsonTask& child = (*frame.childs)[frame.next++]; hasChilds(child)) {
                parent = &child;
            }
        }
    }
    return false;
}
