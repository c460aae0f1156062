#include "LxOrbinDocument/Json/JsonProject.h"

#include <string>

#include "platform/json/CodingError.h"

void JsonProject::refuseTasksNestedTooDeep() const {
    if (root && nestsTasksDeeperThan(*root, kMaximumTaskLevel)) {
        throw platform::json::DecodingError(platform::json::DecodingError::Kind::dataCorrupted,
                                            {platform::json::CodingKey::key("Root")},
                                            "Tasks are nested more than " +
                                                std::to_string(kMaximumTaskLevel) +
                                                " levels below the root");
    }
}
