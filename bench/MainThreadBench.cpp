// How long the window freezes on the user's road with large plans: two or ten packages dropped
// on the real window (each further one merged into the profile of the first), combined, saved
// and cleared, with the engine opening real packages and the main queue drained by Qt's event
// loop, as in the application.
//
// The probe times every event the main thread handles (a main-queue turn, a layout, a paint, a
// click) from the outside; the figure of a moment is the longest of them. The goal is one frame
// (16 ms) at ten packages of 10k tasks and 200 members and at two of 100k tasks and 2,000
// members, reported beside each figure as `goal_ms`, with the longest event by the main thread's
// CPU time (`_cpu_ms`), which other work on a busy machine disturbs less.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPushButton>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "BenchDocuments.h"
#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "MainThreadProbe.h"
#include "app/manager/AppEvents.h"
#include "app/manager/CombineManager.h"
#include "app/manager/OrbinCombineDocuments.h"
#include "platform/foundation/DateContext.h"
#include "platform/foundation/StandardFolders.h"
#include "ui-app/AppDelegate.h"
#include "ui-app/AppServices.h"
#include "ui-app/hud/AppUserInterface.h"
#include "ui-app/hud/LxHudWindow.h"
#include "utility/LxAsync.h"
#include "zip/LxZip.h"

namespace fs = std::filesystem;
using main_thread_probe::handleEventsUntil;
using main_thread_probe::post;
using main_thread_probe::probe;
using main_thread_probe::reportLongest;

namespace {

constexpr int kPhotoSize = 4096;
constexpr std::int64_t kTasksPerMember = 50;

fs::path benchFolder() {
    return platform::privateTemporaryFolder() / "main-thread-bench";
}

std::string photoId(const std::string& package, std::int64_t member) {
    return package + "-photo-" + std::to_string(member);
}

// A package of `tasks` tasks and `members` members; `memberName` names member i (from 1). The
// first twenty members have photos.
fs::path makePackage(const std::string& name, std::int64_t tasks, std::int64_t members,
                     const std::function<std::string(std::int64_t)>& memberName) {
    JsonProjectData document = bench_documents::makeDocument(tasks);
    std::vector<JsonPeople>& people = *document._data->peoples;
    const float costRate = *people.front().costRate;
    people.resize(static_cast<std::size_t>(members));
    for (std::int64_t id = 1; id <= members; ++id) {
        JsonPeople& member = people[static_cast<std::size_t>(id - 1)];
        member.id = id;
        member.name = memberName(id);
        member.email = "member" + std::to_string(id) + "@example.org";
        member.costRate = costRate;
        member.photoId =
            id <= 20 ? std::optional<std::string>("photo-" + std::to_string(id)) : std::nullopt;
    }
    const fs::path source = benchFolder() / name;
    fs::create_directories(source);
    std::vector<fs::path> files{source / "project.moc"};
    std::ofstream(files.front(), std::ios::binary) << document.jsonString().value();
    for (std::int64_t id = 1; id <= std::min<std::int64_t>(members, 20); ++id) {
        files.push_back(source / (photoId(name, id) + ".jpg"));
        std::ofstream(files.back(), std::ios::binary) << std::string(kPhotoSize, '\x5A');
    }
    const fs::path archive = benchFolder() / (name + ".orb");
    LxZip::zipFiles(files, archive);
    fs::remove_all(source);
    return archive;
}

bool overlayShown(const QWidget& window) {
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (dynamic_cast<const LxHudWindow*>(widget) != nullptr && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

// The packages of a run: the first team's names, then in each further package every other
// member one of the first team (written in capitals) and the rest guests of its own.
std::vector<fs::path> makePackages(std::int64_t tasks, std::int64_t members, int count) {
    std::vector<fs::path> packages{
        makePackage("first-" + std::to_string(tasks), tasks, members,
                    [](std::int64_t id) { return "Member " + std::to_string(id); })};
    for (int number = 1; number < count; ++number) {
        const std::string name = "source-" + std::to_string(number) + "-" + std::to_string(tasks);
        packages.push_back(makePackage(name, tasks, members, [number](std::int64_t id) {
            return id % 2 == 0 ? "MEMBER " + std::to_string(id)
                               : "Guest " + std::to_string(number) + "-" + std::to_string(id);
        }));
    }
    return packages;
}

// {tasks per package, packages}.
void BM_LongestMainThreadJob(benchmark::State& state) {
    const platform::ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    const std::int64_t tasks = state.range(0);
    const auto count = static_cast<int>(state.range(1));
    const std::int64_t members = tasks / kTasksPerMember;
    const std::vector<fs::path> packages = makePackages(tasks, members, count);

    for (auto _ : state) {
        const AppEvents events;
        const auto engine =
            CombineManager::create(events, std::make_shared<const OrbinCombineDocuments>());
        AppUserInterface userInterface(events);
        std::function<void()> answerSavePanel;
        const fs::path destination = benchFolder() / "saved.orb";
        const platform::qt::SavePanel savePanel =
            [&](QWidget*, const platform::qt::SavePanelOptions&,
                platform::qt::SavePanelCompletion completion) {
                answerSavePanel = [completion = std::move(completion), destination] {
                    completion(destination);
                };
            };
        auto delegate = std::make_unique<AppDelegate>(AppServices{
            engine, &userInterface, savePanel, std::make_shared<main_thread_probe::NoWorkspace>()});
        delegate->applicationDidFinishLaunching();
        QWidget& window = *delegate->window();
        main_thread_probe::settle();
        probe().takeLongest();

        const auto drop = [&](const fs::path& package, std::size_t listed) {
            LxAsync::background([engine, package] { engine->addSourceProject(package); });
            return handleEventsUntil(
                [&] {
                    return engine->source()->projects().size() == listed &&
                           engine->output()->profile() && !overlayShown(window);
                },
                std::chrono::minutes(2));
        };
        if (!drop(packages.front(), 1)) {
            state.SkipWithError("the first package was not listed");
            break;
        }
        reportLongest(state, "drop");
        bool listed = true;
        for (std::size_t number = 1; listed && number < packages.size(); ++number) {
            listed = drop(packages[number], number + 1);
        }
        if (!listed) {
            state.SkipWithError("a further package was not listed");
            break;
        }
        reportLongest(state, "merge");
        if (engine->output()->profile()->members.size() !=
            static_cast<std::size_t>(members + (count - 1) * (members / 2))) {
            state.SkipWithError("the teams were not merged");
            break;
        }

        auto* combine = window.findChild<QPushButton*>("combineButton");
        post([combine] { combine->click(); });
        if (!handleEventsUntil([&] { return answerSavePanel != nullptr; },
                               std::chrono::minutes(5))) {
            state.SkipWithError("the combine did not ask where to save");
            break;
        }
        reportLongest(state, "combine");
        post([&answerSavePanel] { answerSavePanel(); });
        if (!handleEventsUntil([&] { return fs::exists(destination) && !overlayShown(window); },
                               std::chrono::minutes(1))) {
            state.SkipWithError("the combined package was not saved");
            break;
        }
        reportLongest(state, "save");

        auto* clear = window.findChild<QPushButton*>("sourcesClearButton");
        post([clear] { clear->click(); });
        // The projects are freed meanwhile, which takes a while for large ones: the window is
        // watched until they surely are.
        if (!handleEventsUntil([&] { return !engine->output()->profile(); },
                               std::chrono::minutes(1), std::chrono::seconds(3))) {
            state.SkipWithError("the sources were not cleared");
            break;
        }
        reportLongest(state, "clear");

        delegate.reset();
        main_thread_probe::settle();
        probe().takeLongest();
        fs::remove(destination);
        for (const auto& entry : fs::directory_iterator(platform::privateTemporaryFolder())) {
            if (entry.path() != benchFolder()) {
                fs::remove_all(entry.path());
            }
        }
    }
    state.counters["goal_ms"] = main_thread_probe::kGoalMilliseconds;
}

BENCHMARK(BM_LongestMainThreadJob)
    ->Args({10000, 2})
    ->Args({10000, 10})
    ->Args({100000, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return main_thread_probe::runOnOffscreenScreen(argc, argv, "main-thread-bench");
}
