// How long the window freezes while it shows the problems of a refused plan: the real window,
// its source list told by the engine (from a worker, as after loading a plan) that a plan was
// refused with 2,000, 20,000 or 100,000 problems (a member's cost rate each, as the validation
// words it), then the problems sheet made and shown, resized, scrolled through and closed, as a
// user would.
//
// Reported: the longest event the main thread handled in each of those steps (`show_ms`,
// `resize_ms`, `scroll_ms`, `close_ms`; the goal, `goal_ms`, is one frame) and the longest by
// the main thread's CPU time (`_cpu_ms`), and the time from the refusal to the sheet's first paint
// (`first_paint_ms`). Beside them their floor, measured in the same repetition: the same steps
// for a sheet of ten problems (`floor_first_paint_ms`, `floor_show_ms`), and the figure as a
// multiple of it (`x_floor_first_paint`).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include "MainThreadProbe.h"
#include "app/manager/AppEvents.h"
#include "app/manager/CombineManager.h"
#include "app/manager/OrbinCombineDocuments.h"
#include "platform/foundation/DateContext.h"
#include "ui-app/AppDelegate.h"
#include "ui-app/AppServices.h"
#include "ui-app/hud/AppUserInterface.h"
#include "utility/LxAsync.h"

using main_thread_probe::Clock;
using main_thread_probe::handleEventsUntil;
using main_thread_probe::post;
using main_thread_probe::probe;
using main_thread_probe::reportLongest;

namespace {

constexpr std::int64_t kFloorProblems = 10;

// As the validation refuses a plan: one shared result, released in the background.
std::shared_ptr<const CombineSource::ValidationResult> refusal(std::int64_t problems) {
    std::vector<std::string> members;
    members.reserve(static_cast<std::size_t>(problems));
    for (std::int64_t member = 1; member <= problems; ++member) {
        members.push_back("Member \"Member " + std::to_string(member) +
                          "\" - the cost rate \"12.0\" in this project is not the same as the "
                          "value (\"10.0\") of other projects");
    }
    return CombineSource::SourceError::validating(
               {.currency = "\"USD\" instead of \"EUR\"", .resources = std::move(members)})
        .problems();
}

QDialog* shownSheet(const QWidget& window) {
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The real window over an engine that opens nothing: the source list hears of refusals from it.
class Window {
public:
    Window()
        : engine_(CombineManager::create(events_, std::make_shared<const OrbinCombineDocuments>())),
          userInterface_(events_),
          delegate_(std::make_unique<AppDelegate>(
              AppServices{engine_, &userInterface_,
                          [](QWidget*, const platform::qt::SavePanelOptions&,
                             const platform::qt::SavePanelCompletion&) {},
                          std::make_shared<main_thread_probe::NoWorkspace>()})) {
        delegate_->applicationDidFinishLaunching();
        main_thread_probe::settle();
        probe().takeLongest();
    }

    QWidget& window() const { return *delegate_->window(); }

    // Refuses a plan with `problems` problems and handles events until the sheet has painted:
    // how long that took, in milliseconds; negative when it never painted.
    double refuse(std::int64_t problems) {
        auto result = refusal(problems);
        QWidget& shown = window();
        probe().watchFirstPaint(
            [&shown](const QWidget& widget) { return widget.window() == shownSheet(shown); });
        const Clock::time_point start = Clock::now();
        // As the engine reports a refusal: from the worker that loaded the plan.
        LxAsync::background([engine = engine_, result = std::move(result)] {
            engine->projectValidatingFailedEvent()->sendOnMain(result);
        });
        if (!handleEventsUntil([] { return probe().firstPaint().has_value(); },
                               std::chrono::minutes(10))) {
            return -1;
        }
        return std::chrono::duration<double, std::milli>(*probe().firstPaint() - start).count();
    }

    // Closes the sheet with its button.
    bool close() {
        auto* button = shownSheet(window())->findChild<QPushButton*>("problemsCloseButton");
        post([button] { button->click(); });
        return handleEventsUntil([&] { return shownSheet(window()) == nullptr; },
                                 std::chrono::minutes(1));
    }

private:
    const AppEvents events_;
    std::shared_ptr<CombineManager> engine_;
    AppUserInterface userInterface_;
    std::unique_ptr<AppDelegate> delegate_;
};

// Made wider, narrower, taller and smaller again by the user, a few steps each.
void resizeInSteps(QDialog& sheet) {
    const QSize start = sheet.size();
    for (const QSize step : {QSize(40, 0), QSize(-60, 0), QSize(0, 40), QSize(-20, -30)}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            post([&sheet, step] { sheet.resize(sheet.size() + step); });
            main_thread_probe::settle();
        }
    }
    post([&sheet, start] { sheet.resize(start); });
    main_thread_probe::settle();
}

// Pages down, turns the wheel, jumps to the middle and the end, and back to the top.
void scrollThrough(QAbstractScrollArea& list) {
    QScrollBar* bar = list.verticalScrollBar();
    const auto act = [bar](QAbstractSlider::SliderAction action) {
        post([bar, action] { bar->triggerAction(action); });
        main_thread_probe::settle();
    };
    for (int page = 0; page < 5; ++page) {
        act(QAbstractSlider::SliderPageStepAdd);
    }
    for (int turn = 0; turn < 5; ++turn) {
        post([&list] {
            const QPointF at = list.viewport()->rect().center();
            QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list.viewport(), &wheel);
        });
        main_thread_probe::settle();
    }
    post([bar] { bar->setValue((bar->minimum() + bar->maximum()) / 2); });
    main_thread_probe::settle();
    act(QAbstractSlider::SliderToMaximum);
    act(QAbstractSlider::SliderPageStepSub);
    act(QAbstractSlider::SliderToMinimum);
}

void BM_ProblemsSheet(benchmark::State& state) {
    const platform::ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    const std::int64_t problems = state.range(0);
    for (auto _ : state) {
        Window window;
        const double floorFirstPaint = window.refuse(kFloorProblems);
        const main_thread_probe::Stall floorShow = probe().takeLongest();
        if (floorFirstPaint < 0 || !window.close()) {
            state.SkipWithError("the sheet of a few problems did not show or close");
            break;
        }
        probe().takeLongest();

        const double firstPaint = window.refuse(problems);
        if (firstPaint < 0) {
            state.SkipWithError("the sheet did not show");
            break;
        }
        main_thread_probe::settle();
        reportLongest(state, "show");
        QDialog& sheet = *shownSheet(window.window());
        resizeInSteps(sheet);
        reportLongest(state, "resize");
        auto* list = sheet.findChild<QAbstractScrollArea*>("problemList");
        if (list == nullptr) {
            state.SkipWithError("the sheet has no list of problems");
            break;
        }
        scrollThrough(*list);
        reportLongest(state, "scroll");
        if (!window.close()) {
            state.SkipWithError("the sheet did not close");
            break;
        }
        reportLongest(state, "close");

        state.counters["first_paint_ms"] = firstPaint;
        state.counters["floor_first_paint_ms"] = floorFirstPaint;
        state.counters["floor_show_ms"] = floorShow.milliseconds;
        state.counters["x_floor_first_paint"] = firstPaint / floorFirstPaint;
    }
    state.counters["goal_ms"] = main_thread_probe::kGoalMilliseconds;
}

BENCHMARK(BM_ProblemsSheet)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return main_thread_probe::runOnOffscreenScreen(argc, argv, "problems-sheet-bench");
}
