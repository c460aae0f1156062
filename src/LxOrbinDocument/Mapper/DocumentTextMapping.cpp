#include "LxOrbinDocument/Mapper/DocumentTextMapping.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <new>
#include <numeric>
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

// 0 for a text read whole.
std::size_t grainOf(std::size_t length) {
    const std::size_t threads = platform::dispatch::workerCount();
    return length < kLeastLengthInRuns ? 0
                                       : std::min(length / (kRunsPerThread * threads), kMostGrain);
}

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
std::optional<DocumentProject> roadInRuns(DocumentText& documentText, std::size_t grain) {
    const std::string_view text = documentText.forReadingInRuns();
    std::vector<platform::json::ElementRun> runs =
        platform::json::splitIntoElementRuns(text, grain);
    std::erase_if(runs,
                  [](const platform::json::ElementRun& run) { return run.key != kTaskListKey; });
    const std::size_t covered = std::transform_reduce(
        runs.begin(), runs.end(), std::size_t{0}, std::plus<>(),
        [](const platform::json::ElementRun& run) { return run.span.end - run.span.begin; });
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
            documentText.runRead(run.span.begin, run.span.end);
        });
    std::vector<std::string> linkLines = project_mapping::completeProject(
        project, tree.root(), tree.taskCount(), read->document.calendar,
        [&](OrbLeafFigures& figures, task_tree_passes::LinkTargets& targets) {
            tree.refreshGroupsCollectLinkTargetsAndNumber(figures, runs.size(), targets);
        });
    read->document.root.reset();
    return DocumentProject{std::move(read->document), project, std::move(linkLines)};
}

}  // namespace

std::optional<DocumentProject> projectOfDocumentText(DocumentText& text,
                                                     std::optional<std::size_t> grain) {
    if (text.size() > JsonProjectData::kMaximumFileSize) {
        return std::nullopt;
    }
    const std::size_t cut = grain ? *grain : grainOf(text.size());
    if (cut > 0) {
        try {
            if (std::optional<DocumentProject> opened = roadInRuns(text, cut)) {
                return opened;
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
        }
    }
    return plainRoad(text.whole());
}
