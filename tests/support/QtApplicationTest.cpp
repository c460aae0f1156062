/*
 * Prepares Qt for tests. It can write an offscreen screen layout as JSON in TMPDIR and point
 * QT_QPA_PLATFORM at it. It creates one QApplication per process when first asked, and it pumps
 * events for fixture tests. A layout takes effect only if it is written before the application is
 * created, because the platform is chosen at construction and ensureQtApplication returns early
 * once an instance exists.
 */
#include "support/QtApplicationTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

void useOffscreenScreen(const OffscreenScreen& screen) {
    useOffscreenScreens({screen});
}

void useOffscreenScreens(const std::vector<OffscreenScreen>& screens) {
    const std::filesystem::path configuration =
        std::filesystem::path(std::getenv("TMPDIR")) / "screens.json";
    std::ofstream file(configuration);
    file << R"({"screens": [)";
    // Screens sit side by side: widths 800 and 1200 place them at x 0 and x 800.
    int x = 0;
    for (std::size_t index = 0; index < screens.size(); ++index) {
        const OffscreenScreen& screen = screens[index];
        file << (index == 0 ? "" : ", ") << R"({"name": "screen)" << index << R"(", "x": )" << x
             << R"(, "y": 0, "width": )" << screen.width << R"(, "height": )" << screen.height
             << R"(, "dpr": )" << screen.devicePixelRatio << R"(, "logicalDpi": )"
             << screen.logicalDpi << R"(, "logicalBaseDpi": 96})";
        x += screen.width;
    }
    file << "]}";
    file.close();
    // The third argument 1 overwrites any value already set.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuration.string()).c_str(), 1);
}

void ensureQtApplication() {
    // Returns early if any application instance exists, including one created elsewhere.
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Qt keeps argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "orbin-tests";
    static char* argv[] = {name, nullptr};
    // Not destroyed: Qt's own globals may be gone by the time static destructors run.
    static QApplication* const application = new QApplication(argc, argv);
    (void)application;
}

void QtApplicationTest::SetUp() {
    // Runs the dispatch fixture's set-up first, so its death-test style applies here too.
    DispatchTest::SetUp();
    ensureQtApplication();
}

void QtApplicationTest::processEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents does not deliver DeferredDelete events, so they are sent explicitly and
    // deleteLater objects are destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool QtApplicationTest::processEventsUntil(const std::function<bool()>& predicate,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits for events instead of spinning; the tick bounds each wait, so the deadline is seen
    // even when nothing else happens.
    QTimer tick;
    tick.start(10);
    while (!predicate()) {
        // The predicate is checked before the deadline, so a condition already true passes even
        // with a zero timeout.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
