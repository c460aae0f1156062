#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "platform/dispatch/Quiescence.h"
#include "platform/foundation/ProcessLifetime.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/qt/MainQueueDriver.h"
#include "platform/qt/Workspace.h"

// What the benchmarks of the real window share: the application object that times every event
// the main thread handles, the event loop driven until something holds, and a main() that runs
// the window on an offscreen full-HD screen. The goal of every figure is one frame.
namespace main_thread_probe {

using Clock = std::chrono::steady_clock;

inline constexpr double kGoalMilliseconds = 16.0;

// The longest event of a stretch by the wall clock, and the longest by the main thread's CPU
// time (on a machine busy with other work the wall time also counts the turns others had).
struct Stall {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
};

// The application object, timing each event it hands out at the outermost level: nested event
// loops and events sent from inside an event count towards the event that started them.
class StallProbe final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0) {
            ++depth_;
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            notePaint(receiver, event);
            return handled;
        }
        ++depth_;
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        const bool handled = QApplication::notify(receiver, event);
        const Clock::duration took = Clock::now() - start;
        --depth_;
        notePaint(receiver, event);
        longest_ = std::max(longest_, took);
        longestCpu_ = std::max(longestCpu_, threadCpuMilliseconds() - cpuStart);
        return handled;
    }

    // The longest event since the last call.
    Stall takeLongest() {
        const Stall longest{std::chrono::duration<double, std::milli>(longest_).count(),
                            longestCpu_};
        longest_ = Clock::duration::zero();
        longestCpu_ = 0;
        return longest;
    }

    // From now on, notes when the first paint of a widget that `painted` picks ends.
    void watchFirstPaint(std::function<bool(const QWidget&)> painted) {
        watchedPaint_ = std::move(painted);
        firstPaint_.reset();
    }
    std::optional<Clock::time_point> firstPaint() const { return firstPaint_; }

private:
    static double threadCpuMilliseconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    void notePaint(QObject* receiver, QEvent* event) {
        if (event->type() != QEvent::Paint || firstPaint_ || !watchedPaint_ ||
            !receiver->isWidgetType()) {
            return;
        }
        if (watchedPaint_(*static_cast<QWidget*>(receiver))) {
            firstPaint_ = Clock::now();
        }
    }

    int depth_ = 0;
    Clock::duration longest_ = Clock::duration::zero();
    double longestCpu_ = 0;
    std::function<bool(const QWidget&)> watchedPaint_;
    std::optional<Clock::time_point> firstPaint_;
};

inline StallProbe& probe() {
    return *static_cast<StallProbe*>(QCoreApplication::instance());
}

// The longest event since the last call, by the wall clock and by CPU time, as the counters
// `name`_ms and `name`_cpu_ms.
inline void reportLongest(benchmark::State& state, const std::string& name) {
    const Stall longest = probe().takeLongest();
    state.counters[name + "_ms"] = longest.milliseconds;
    state.counters[name + "_cpu_ms"] = longest.cpuMilliseconds;
}

// Handles events until `done` holds and then for a little longer, so the paints and the
// overlay's fading that follow a change are counted with it. False when `done` never held.
inline bool handleEventsUntil(const std::function<bool()>& done, std::chrono::seconds timeout,
                              std::chrono::milliseconds settle = std::chrono::milliseconds(300)) {
    QTimer heartbeat;
    heartbeat.start(5);
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const Clock::time_point settled = Clock::now() + settle;
    while (Clock::now() < settled) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Handles the events of the moment and those they bring for a little while.
inline void settle() {
    handleEventsUntil([] { return true; }, std::chrono::seconds(5));
}

// Runs `action` as one event of its own, as a click would come.
inline void post(std::function<void()> action) {
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// A desktop without a file manager or Orbin.
class NoWorkspace final : public platform::qt::Workspace {
public:
    bool selectFile(const std::string&, const std::string&, SelectFailure) override { return true; }
    std::optional<std::filesystem::path> urlForApplication(const std::string&) override {
        return std::nullopt;
    }
    bool openURLs(const std::vector<QUrl>&, const std::filesystem::path&, std::uint32_t,
                  const QVariantMap&) override {
        return false;
    }
};

// The main() of a benchmark of the window: the benchmarks run with the window on one offscreen
// screen of 1920 × 1080 at 96 dots per inch, the main queue drained by Qt's event loop, settings
// and whatever a run makes in the folder `folderName` of the process's private folder, which goes
// at the end of the run.
inline int runOnOffscreenScreen(int argc, char** argv, const std::string& folderName) {
    // Before QApplication and the queues: their threads inherit its signal set-up.
    const platform::ProcessLifetime lifetime;
    const std::filesystem::path folder = platform::privateTemporaryFolder() / folderName;
    std::filesystem::create_directories(folder);
    const std::filesystem::path screens = folder / "screens.json";
    std::ofstream(screens)
        << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((folder / "config").string()));
    StallProbe application(argc, argv);
    {
        const platform::qt::MainQueueDriver mainQueueDriver;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
            return 1;
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        platform::dispatch::waitForQuiescence(std::chrono::minutes(1));
        QCoreApplication::processEvents();
    }
    return 0;
}

}  // namespace main_thread_probe
