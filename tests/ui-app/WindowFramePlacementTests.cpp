#include <string>
#include <vector>

#include <QByteArray>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>

#include "ui-app/MainView.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/SourceProjectListView.h"
#include "ui-app/WindowFramePlacement.h"

namespace {

// A 1024 × 600 screen with a panel of 24 at the top: its free area.
const QRect kAvailable(0, 24, 1024, 576);
// A title bar of 30 and borders of 1.
const QMargins kFrame(1, 30, 1, 1);

TEST(ClientGeometryInsideTest, TheWholeFrameEndsUpInsideTheFreeArea) {
    struct Case {
        const char* name;
        QRect client;
        QSize minimum;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"inside: left as it is", {100, 100, 800, 480}, {600, 400}, {100, 100, 800, 480}},
        {"larger than the screen: fitted, title bar in the free area",
         {0, 0, 1250, 740},
         {600, 400},
         {1, 54, 1022, 545}},
        {"title bar above the top edge: moved down",
         {50, 10, 800, 480},
         {600, 400},
         {50, 54, 800, 480}},
        {"grown past the right edge: moved left",
         {200, 100, 830, 480},
         {600, 400},
         {193, 100, 830, 480}},
        {"minimum larger than the screen: top left in reach",
         {300, 300, 800, 480},
         {1100, 700},
         {1, 54, 1100, 700}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QRect placed = clientGeometryInside(kAvailable, row.client, kFrame, row.minimum);
        EXPECT_EQ(placed, row.expected);
        if (row.minimum.width() <= kAvailable.width()) {
            EXPECT_TRUE(kAvailable.contains(placed.marginsAdded(kFrame)));
        }
    }
}

// A frame remembered from a larger screen, restored on a 1024 × 600 one.
class SmallScreenFrameTest : public MainWindowTest {
protected:
    OffscreenScreen screen() const override { return {.width = 1024, .height = 600}; }

    void beforeLaunch() override {
        QWidget large;
        large.setGeometry(20, 30, 1250, 740);
        QSettings("Orbin Combine", "Orbin Combine")
            .setValue("WindowFrames/Orbin Combine", large.saveGeometry());
    }
};

TEST_F(SmallScreenFrameTest, ARememberedFrameLargerThanTheScreenFitsTitleBarIncluded) {
    const QRect available = window().screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window().frameGeometry()));
    EXPECT_GE(window().frameGeometry().top(), available.top());
    EXPECT_GE(window().geometry().top() - window().frameGeometry().top(), 1) << "no title bar";
}

// At 150 % a window that fills a 1280 × 800 screen's width grows when its content needs
// more room; it stays on the screen, moved left.
class ScaledSmallScreenFrameTest : public MainWindowTest {
protected:
    OffscreenScreen screen() const override {
        return {.width = 1280, .height = 800, .devicePixelRatio = 1.5};
    }
};

TEST_F(ScaledSmallScreenFrameTest, AWindowThatGrowsStaysOnTheScreen) {
    const QRect available = window().screen()->availableGeometry();
    const QRect frame = window().frameGeometry();
    window().move(available.right() + 1 - frame.width(), frame.top());
    processEvents();
    ASSERT_EQ(window().frameGeometry().right(), available.right());

    auto* sources = mainView().sourcePane();
    sources->setMinimumWidth(sources->width() + 2);
    ASSERT_TRUE(
        processEventsUntil([&] { return window().frameGeometry().width() > frame.width(); }));
    processEvents();
    EXPECT_TRUE(available.contains(window().frameGeometry()))
        << window().frameGeometry().left() << "+" << window().frameGeometry().width();
}

}  // namespace
