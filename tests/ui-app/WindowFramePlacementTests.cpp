#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/qt/SavePanel.h"
#include "platform/qt/WindowFramePlacement.h"
#include "ui-app/MainView.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/SourceProjectListView.h"

namespace {

using platform::qt::clientGeometryInside;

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

// At 150 % a window at the right edge of a 1280 × 800 screen grows when its content needs
// more room; it stays on the screen, moved left.
class ScaledSmallScreenFrameTest : public MainWindowTest {
protected:
    OffscreenScreen screen() const override {
        return {.width = 1280, .height = 800, .devicePixelRatio = 1.5};
    }
};

TEST_F(ScaledSmallScreenFrameTest, AWindowThatGrowsStaysOnTheScreen) {
    const QRect available = window().screen()->availableGeometry();
    window().resize(window().minimumSizeHint().width(), window().height());
    processEvents();
    const QRect frame = window().frameGeometry();
    ASSERT_LT(frame.width() + 2, available.width()) << "no room to grow";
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

// Screens whose free area, in points, is smaller than the panes' starting widths and height:
// 1280 × 800 pixels at 200 %, 1280 × 720 at 150 %, 1024 × 600 at 125 %. (The offscreen
// platform takes a screen's size in points.)
struct SmallScreen {
    const char* name;
    OffscreenScreen screen;
};

void PrintTo(const SmallScreen& screen, std::ostream* out) {
    *out << screen.name;
}

class SmallScreenTest : public MainWindowTest, public testing::WithParamInterface<SmallScreen> {
protected:
    OffscreenScreen screen() const override { return GetParam().screen; }
    platform::qt::SavePanel savePanel() override { return platform::qt::fileDialogSavePanel(); }

    // `window`'s whole frame, title bar included, lies in its screen's free area, and its
    // minimum leaves it room there.
    static void expectOnScreen(const QWidget& shown) {
        const QRect available = shown.screen()->availableGeometry();
        const QRect frame = shown.frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " in " << available.width() << "x" << available.height();
        EXPECT_GE(shown.geometry().top() - frame.top(), 1) << "no title bar";
        const QSize room = available.size().shrunkBy(platform::qt::frameMarginsOf(shown));
        EXPECT_LE(shown.minimumSizeHint().width(), room.width());
        EXPECT_LE(shown.minimumSizeHint().height(), room.height());
        EXPECT_LE(shown.minimumWidth(), room.width());
        EXPECT_LE(shown.minimumHeight(), room.height());
    }

    std::string named(const std::string& view) const {
        return std::string("small-screen-") + GetParam().name + "-" + view;
    }
};

// The window fits, with and without a profile, and its panes are whole: where the window is
// narrower or lower than they need, they scroll in it rather than being squeezed.
TEST_P(SmallScreenTest, TheWindowFitsItsScreenAndThePanesScrollInIt) {
    processEvents();
    expectOnScreen(window());
    accept("Roll-out", {.team = {{"Anna"}, {"Bert"}}});
    processEvents();
    expectOnScreen(window());
    for (const QWidget* pane : {static_cast<QWidget*>(mainView().sourcePane()),
                                static_cast<QWidget*>(mainView().outputPane())}) {
        EXPECT_GE(pane->width(), pane->minimumSizeHint().width()) << "squeezed";
        EXPECT_GE(pane->height(), pane->minimumSizeHint().height()) << "squeezed";
    }
    keepPicture(picture(), named("main-window"));
}

// The sheets and the save panel fit the screen too.
TEST_P(SmallScreenTest, TheSheetsAndTheSavePanelFitTheScreen) {
    accept("Roll-out");
    engine_->projectValidatingFailedEvent()->send(
        sharedResult({.currency = "USD instead of EUR", .linkType = "Simple list"}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    expectOnScreen(*sheet());
    sheet()->reject();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));

    mainView().outputPane()->savedOrbFile()->change(std::string("/home/anna/Plans/Plan.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    expectOnScreen(*sheet());
    sheet()->reject();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));

    QFileDialog* panel = combineUntilAsked();
    ASSERT_NE(panel, nullptr);
    processEvents();
    expectOnScreen(*panel);
    panel->reject();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SmallScreenTest,
    testing::Values(SmallScreen{"640x400", {.width = 640, .height = 400, .devicePixelRatio = 2}},
                    SmallScreen{"853x480", {.width = 853, .height = 480, .devicePixelRatio = 1.5}},
                    SmallScreen{"819x480",
                                {.width = 819, .height = 480, .devicePixelRatio = 1.25}}),
    [](const testing::TestParamInfo<SmallScreen>& info) { return std::string(info.param.name); });

// A desktop of a full-HD screen and, to its right, one of 640 × 400 points.
class TwoScreensTest : public MainWindowTest {
protected:
    std::vector<OffscreenScreen> screens() const override {
        return {{}, {.width = 640, .height = 400, .devicePixelRatio = 2}};
    }
};

// Moved to the small screen, the window takes a minimum that its free area holds and lies
// there whole.
TEST_F(TwoScreensTest, AWindowMovedToASmallerScreenFitsIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QScreen* small = QGuiApplication::screens().at(1);
    ASSERT_NE(window().screen(), small);
    window().windowHandle()->setScreen(small);
    window().move(small->availableGeometry().topLeft() + QPoint(10, 10));
    ASSERT_TRUE(processEventsUntil([&] {
        return small->availableGeometry().contains(window().frameGeometry());
    })) << window().frameGeometry().width()
        << "x" << window().frameGeometry().height();
    const QSize room =
        small->availableGeometry().size().shrunkBy(platform::qt::frameMarginsOf(window()));
    EXPECT_LE(window().minimumSizeHint().width(), room.width());
    EXPECT_LE(window().minimumSizeHint().height(), room.height());
}

}  // namespace
