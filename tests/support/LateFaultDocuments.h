#pragma once

#include <cstddef>
#include <string>

// Large documents whose one fault lies late in their text, for the tests of what an opening
// tells when part of the text has gone from memory by the time the fault is met.
namespace late_fault_documents {

// A plan of at least `size` bytes, tasks with long names below the root, one a line; the first
// task that starts past `faultAt` has a name for its id, which a document may not. Read in runs
// of tasks, every run before that task reads well.
inline std::string planWithANameForAnIdAfter(std::size_t size, std::size_t faultAt) {
    const std::string name(1000, 'n');
    std::string text = "{\"Uid\": \"LATE\", \"Root\": {\"Uid\": 0, \"Childs\": [\n";
    bool broken = false;
    for (int task = 1; text.size() < size; ++task) {
        const bool breaksHere = !broken && text.size() > faultAt;
        const std::string id = breaksHere ? "\"" + name + "\"" : std::to_string(task);
        text += (task > 1 ? ",\n{\"Uid\": " : "{\"Uid\": ") + id + ", \"Name\": \"" + name + "\"}";
        broken = broken || breaksHere;
    }
    return text + "\n]}}";
}

}  // namespace late_fault_documents
