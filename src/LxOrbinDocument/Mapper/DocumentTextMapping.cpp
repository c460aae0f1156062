// The road of a document's text to its project. A plan of a million tasks is some 750 MB of
// text; read whole into records and then mapped, it would hold the text, every record and the
// project at once, and use one thread for most of the work. Instead the text is cut once, and
// the cut serves reading and mapping alike:
//
//   1. Cut.    A text of kLeastLengthInRuns bytes or more is cut into runs of task-list
//              elements ("Childs") of about a grain each (platform::json::splitIntoElementRuns),
//              a grain being a quarter of a thread's share of the text. When runs hold less
//              than half of the text, it is read whole.
//   2. Around. The text around the runs is read into records: header, team, calendar and the
//              tasks above and between the runs, each run's place noted
//              (jsonRecord::readProjectDocumentAroundRuns).
//   3. Map.    The project is made of the header and team (project_mapping::mapHeaderAndTeam)
//              and the tasks of those records are mapped on this thread (TaskTreeInRuns).
//   4. Runs.   Each run is read and mapped with its subtrees on the pool, under the task whose
//              list it stands in; its records are dropped as soon as they are mapped.
//   5. Join.   Each run's tasks are placed among their siblings, and the dates of the tasks
//              above the runs refreshed leaf to root.
//   6. Finish. Calendar, the groups' other values (run by run side by side, the leaves' figures
//              read side by side), link targets, numbers and links
//              (project_mapping::completeProject).
//
// Whatever fails on the way (a run that is none, text the reading refuses) drops what was made,
// and the text takes the plain road: read whole (JsonProjectData::fromText), mapped on this
// thread (project_mapping::mapPlainly, DataMapService::map's). That road tells a fault exactly, and
// is the one every cut is tested against. Running out of memory is no fault of the text and takes
// no other road.
#include "LxOrbinDocument/Mapper/DocumentTextMapping.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "LxOrbinDocument/Json/JsonDocumentReader.h"
#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Mapper/internal/ProjectMapping.h"
#include "LxOrbinDocument/Mapper/internal/TaskTreeInRuns.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "utility/DateExtensions.h"

namespace {

// Below this, cutting the text costs more than reading it on other threads saves; a few runs a
// thread, so that a thread with slower ones is not left last, none longer than the most, so that
// the records of the runs in hand stay few beside the text and the project; runs must cover half
// the text.
constexpr std::size_t kLeastLengthInRuns = std::size_t{1} << 20;
constexpr std::size_t kRunsPerThread = 4;
constexpr std::size_t kMostGrain = std::size_t{2} << 20;
constexpr std::size_t kLeastCoveredPart = 2;
// Only task lists are read in runs: the key of a task's children (JsonTask::childs).
constexpr std::string_view kTaskListKey = "Childs";

std::optional<DocumentProject> plainRoad(std::string_view text) {
    std::optional<JsonProjectData> data = JsonProjectData::fromText(text);
    if (!data) {
        return std::nullopt;
    }
    DocumentProject opened{std::move(*data->_data), nullptr, {}};
    opened.project = project_mapping::mapPlainly(opened.document, opened.linkLines);
    opened.document.root.reset();
    return opened;
}

// None when the text is not read in runs: too little of it lies in runs, or it is not read so;
// throws when a run is none, and what the readings throw.
std::optional<DocumentProject> roadInRuns(std::string_view text, std::size_t grain,
                                          const TextRelease& release) {
    std::vector<platform::json::ElementRun> runs =
        platform::json::splitIntoElementRuns(text, grain);
    std::erase_if(runs,
                  [](const platform::json::ElementRun& run) { return run.key != kTaskListKey; });
    std::size_t covered = 0;
    for (const platform::json::ElementRun& run : runs) {
        covered += run.span.end - run.span.begin;
    }
    if (runs.empty() || covered < text.size() / kLeastCoveredPart) {
        return std::nullopt;
    }
    const platform::json::Decoder decoder = JsonProjectData::decoder();
    std::optional<jsonRecord::ProjectDocumentAroundRuns> read =
        jsonRecord::readProjectDocumentAroundRuns(text, runs, decoder);
    if (!read) {
        return std::nullopt;
    }
    // Without a project the runs would go unread, and a fault in them untold.
    const std::shared_ptr<OrbProject> project = project_mapping::mapHeaderAndTeam(read->document);
    if (!project) {
        return std::nullopt;
    }
    const task_mapping::MemberIndex team(*project->team());
    std::mutex dateLock;
    task_tree_in_runs::TaskTreeInRuns tree(
        project, *read, team, lx::toDayOnly(platform::Date::now()),
        [&](std::size_t index, std::vector<JsonTask>& tasks) {
            const platform::json::ElementRun& run = runs[index];
            if (!jsonRecord::readTaskRun(text, run, decoder, dateLock, tasks)) {
                throw std::runtime_error("a run that is none");
            }
            if (release.runRead) {
                release.runRead(run.span.begin, run.span.end);
            }
        });
    std::vector<std::string> linkLines = project_mapping::completeProject(
        project, tree.root(), tree.taskCount(), read->document.calendar,
        [&](OrbLeafFiguresScope& figures, task_tree_passes::LinkTargets& targets) {
            tree.refreshGroupsCollectLinkTargetsAndNumber(figures, runs.size(), targets);
        });
    read->document.root.reset();
    return DocumentProject{std::move(read->document), project, std::move(linkLines)};
}

}  // namespace

std::size_t documentGrain(std::size_t length) {
    const std::size_t threads = platform::dispatch::workerCount();
    return length < kLeastLengthInRuns ? 0
                                       : std::min(length / (kRunsPerThread * threads), kMostGrain);
}

std::optional<DocumentProject> projectOfDocumentText(std::string_view text) {
    return projectOfDocumentText(text, documentGrain(text.size()));
}

std::optional<DocumentProject> projectOfDocumentText(std::string_view text, std::size_t grain,
                                                     const TextRelease& release) {
    if (text.size() > JsonProjectData::kMaximumFileSize) {
        return std::nullopt;
    }
    if (grain > 0) {
        try {
            if (std::optional<DocumentProject> opened = roadInRuns(text, grain, release)) {
                return opened;
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
        }
        if (release.restore) {
            release.restore();
        }
    }
    return plainRoad(text);
}
