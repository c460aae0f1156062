/*
 * Checks a read project's task tree against kMaximumTaskLevel and throws when it nests too deep.
 */
#include "LxOrbinDocument/Json/JsonProject.h"

#include <string>

#include "platform/json/CodingError.h"

void JsonProject::refuseTasksNestedTooDeep() const {
    // A project without a root passes unchecked.
    if (root && nestsTasksDeeperThan(*root, kMaximumTaskLevel)) {
        throw tasksNestedTooDeep();
    }
}
