#include "LxOrbinDocument/Mapper/ProjectDocumentText.h"

#include "LxOrbinDocument/Json/JsonProject.h"
#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Json/JsonRecordFields.h"
#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Mapper/DataMapService.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "platform/json/Writer.h"

namespace {

// A task of the model written as its record with its subtree, as DataMapService maps it: a
// task with a child list, empty or not, writes "Childs".
struct ModelTaskRecord {
    const OrbProjectTask& task;

    void encode(platform::json::Writer& writer) const {
        const JsonTask record = DataMapService::map(task, false);
        jsonRecord::encodeReplacing(
            record, &JsonTask::childs,
            [this](platform::json::ObjectWriter& object, std::string_view key) {
                if (const auto& childs = task.childs()) {
                    object.encodeArray(key, [&childs](platform::json::ArrayWriter& array) {
                        for (const auto& child : *childs) {
                            array.encode(ModelTaskRecord{*child});
                        }
                    });
                }
            },
            writer);
    }
};

// The project's header and team, mapped whole (they are small), and its task tree as
// ModelTaskRecords under "Root".
struct ModelProjectRecord {
    const OrbProject& project;

    void encode(platform::json::Writer& writer) const {
        const JsonProject header = DataMapService::map(project, false);
        jsonRecord::encodeReplacing(
            header, &JsonProject::root,
            [this](platform::json::ObjectWriter& object, std::string_view key) {
                object.encode(key, ModelTaskRecord{*project.root()});
            },
            writer);
    }
};

platform::json::Encoder documentEncoder() {
    return platform::json::Encoder(JsonProjectData::writingStrategy(),
                                   platform::json::Formatting::pretty);
}

}  // namespace

std::optional<std::string> projectDocumentText(const OrbProject& project) {
    try {
        return documentEncoder().encode(ModelProjectRecord{project});
    } catch (...) {
        return std::nullopt;
    }
}

void writeProjectDocumentText(const OrbProject& project, std::size_t pieceSize,
                              const std::function<void(std::string_view)>& take) {
    documentEncoder().encodeInPieces(ModelProjectRecord{project}, pieceSize, take);
}
