#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "support/DispatchTest.h"

// One screen of the offscreen platform: its size in physical pixels, its scale (device pixel
// ratio) and the dots per inch that fonts are sized for.
struct OffscreenScreen {
    int width = 1920;
    int height = 1080;
    double devicePixelRatio = 1;
    int logicalDpi = 96;
};

// Has the offscreen platform, when the application starts after this call, show `screen` as
// its only screen. The configuration is written to the test's sandbox.
void useOffscreenScreen(const OffscreenScreen& screen);
// The same with several screens side by side, left to right, the first one primary.
void useOffscreenScreens(const std::vector<OffscreenScreen>& screens);

// Makes the process's one QApplication (on the offscreen platform under CTest) if there is none
// yet; it lives until the process ends. Tests that must queue work before it exists call it
// themselves.
void ensureQtApplication();

// The base of tests with widgets or Qt's event loop: the application exists from SetUp on.
class QtApplicationTest : public DispatchTest {
protected:
    void SetUp() override;

    // Handles pending Qt events, deletions asked for with deleteLater() included.
    static void processEvents();

    // Handles Qt events until `predicate` holds (true) or `timeout` has passed (false). Main
    // work runs only where a main-queue driver exists.
    static bool processEventsUntil(const std::function<bool()>& predicate,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5));
};
