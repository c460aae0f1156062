/*
 * Tests the overlay that covers a main window while work runs, driven either directly through the
 * controller or through the app events' presenting and dismissing requests. The fixture shows a
 * plain 480 × 300 window with one button and puts all overlay timing on a manual clock before
 * anything is shown. `advance` moves that clock and then drains the dispatch queues, so a
 * dismissal falls due only when a test advances time. Overlays are found as visible `LxHudWindow`
 * descendants of the window, so only overlays parented to it count.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/manager/AppEvents.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Quiescence.h"
#include "support/LogCapture.h"
#include "support/QtApplicationTest.h"
#include "ui-app/ViewTestSupport.h"
#include "ui-app/hud/AppUserInterface.h"
#include "ui-app/hud/LxHudWindow.h"
#include "ui-app/hud/WindowBasedHudContentView.h"

namespace {

using std::chrono::milliseconds;

// A shown main window with a button, attached to a user interface of its own events.
class HudTest : public QtApplicationTest {
protected:
    void SetUp() override {
        QtApplicationTest::SetUp();
        // Before anything is shown, so that every overlay's time is on the manual clock.
        manualClock();
        // The 480 × 300 size is what the covering test insets by 3 on each side, giving a 474 ×
        // 294 overlay at (3, 3).
        window_ = std::make_unique<QWidget>();
        window_->resize(480, 300);
        button_ = new QPushButton("Combine", window_.get());
        button_->move(20, 20);
        window_->show();
    }

    void TearDown() override {
        // The window goes before `processEvents` so that deletions it leaves queued run before the
        // base teardown.
        window_.reset();
        processEvents();
        QtApplicationTest::TearDown();
    }

    void attach() {
        userInterface_.attach(window_.get());
        // The subscriptions are made on the subscription queue.
        ASSERT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    }

    // The tests call this before any `attach` as well, so the controller is there from the
    // fixture's construction on.
    HudController& hud() { return *userInterface_.hudController(); }

    // The overlays shown over the window now.
    std::vector<LxHudWindow*> shownOverlays() const {
        std::vector<LxHudWindow*> shown;
        // A test may have destroyed the window; then no overlay counts as shown.
        if (window_) {
            for (LxHudWindow* overlay : descendants<LxHudWindow>(*window_)) {
                if (overlay->isVisible()) {
                    shown.push_back(overlay);
                }
            }
        }
        return shown;
    }
    bool overlayShown() const { return !shownOverlays().empty(); }

    void advance(milliseconds by) {
        manualClock().advance(by);
        // Moving the clock alone runs nothing; draining the queues runs the steps that became due,
        // such as a delayed hide.
        platform::dispatch::runUntilIdle();
    }

    const AppEvents events_;
    // Built from `events_`, which is declared first and so is constructed first.
    AppUserInterface userInterface_{events_};
    std::unique_ptr<QWidget> window_;
    QPushButton* button_ = nullptr;
};

TEST_F(HudTest, AnOverlayStaysUpAtLeast150Milliseconds) {
    attach();
    struct Case {
        int dismissedAfter;
        bool hiddenAtOnce;
        int hiddenLater;
    };
    // Each row presents, dismisses after `dismissedAfter` ms, and expects the rest of 150 ms
    // before hiding: 40 gives 110 more, 149 gives 1, while 150 and 200 hide at once.
    for (const Case& row :
         {Case{200, true, 0}, Case{40, false, 110}, Case{149, false, 1}, Case{150, true, 0}}) {
        SCOPED_TRACE(row.dismissedAfter);
        hud().present(std::nullopt);
        ASSERT_TRUE(overlayShown());
        advance(milliseconds(row.dismissedAfter));
        hud().dismiss();
        EXPECT_EQ(overlayShown(), !row.hiddenAtOnce);
        if (!row.hiddenAtOnce) {
            // For the 40 ms row this waits 109 ms, one short of the 150 ms mark, then the last
            // millisecond must hide it.
            advance(milliseconds(row.hiddenLater - 1));
            EXPECT_TRUE(overlayShown());
            advance(milliseconds(1));
            EXPECT_FALSE(overlayShown());
        }
    }
}

TEST_F(HudTest, ANewOverlayReplacesTheShownOneAndOutlivesItsPendingDismissal) {
    attach();
    hud().present("Loading ...");
    advance(milliseconds(40));
    hud().dismiss();  // due 110 ms later
    advance(milliseconds(50));
    // Presented at 90 ms in total, before the first dismissal falls due at 150 ms.
    hud().present("Combining ...");
    ASSERT_EQ(shownOverlays().size(), 1u);
    EXPECT_EQ(shownOverlays().front()->contentView()->title(), "Combining ...");

    // At 190 ms the old dismissal's due time has passed, yet the new overlay must still stand.
    advance(milliseconds(100));  // the first dismissal's step has run
    ASSERT_EQ(shownOverlays().size(), 1u);

    // Two dismissals inside the minimum time: hidden once, when it is over.
    hud().dismiss();
    // The second overlay has been up 100 ms, so both dismissals wait the same remaining 50 ms.
    hud().dismiss();
    EXPECT_TRUE(overlayShown());
    advance(milliseconds(50));
    EXPECT_FALSE(overlayShown());
    // A dismissal with nothing shown changes nothing.
    hud().dismiss();
    EXPECT_FALSE(overlayShown());
}

TEST_F(HudTest, RequestsCoverTheWindowAndTheWindowCannotBeResizedMeanwhile) {
    attach();
    const QSize minimum = window_->minimumSize();
    const QSize maximum = window_->maximumSize();

    // A request sent on main is delivered only once the queues are drained.
    events_.hudPresentingRequest()->sendOnMain(std::nullopt);
    platform::dispatch::runUntilIdle();
    ASSERT_EQ(shownOverlays().size(), 1u);
    LxHudWindow* overlay = shownOverlays().front();
    // The overlay lies inside the window with a margin of 3 on every side.
    EXPECT_EQ(overlay->geometry(), window_->rect().adjusted(3, 3, -3, -3));
    // A request without a title shows "Loading ...".
    EXPECT_EQ(overlay->contentView()->title(), "Loading ...");
    EXPECT_EQ(overlay->focusPolicy(), Qt::NoFocus);
    // Equal minimum and maximum hold the window's size fixed while the overlay is up.
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
    renderAndKeep(*window_, "busy-overlay");

    // The minimum time is served before the request, so the request hides the overlay at once.
    manualClock().advance(milliseconds(150));
    events_.hudDismissingRequest()->sendOnMain({});
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(window_->minimumSize(), minimum);
    EXPECT_EQ(window_->maximumSize(), maximum);
}

TEST_F(HudTest, AParentOfBoundedOrFixedSizeGetsExactlyItsBoundsBack) {
    attach();
    struct Case {
        const char* name;
        QSize minimum;
        QSize maximum;
    };
    for (const Case& row :
         {Case{"bounded", {200, 100}, {900, 700}}, Case{"fixed", {480, 300}, {480, 300}}}) {
        SCOPED_TRACE(row.name);
        window_->setMinimumSize(row.minimum);
        window_->setMaximumSize(row.maximum);
        hud().present(std::nullopt);
        EXPECT_EQ(window_->minimumSize(), window_->maximumSize());
        advance(milliseconds(150));
        hud().dismiss();
        EXPECT_EQ(window_->minimumSize(), row.minimum);
        EXPECT_EQ(window_->maximumSize(), row.maximum);
    }
}

// A window that its layout sizes is left to its layout again: when its content needs more room
// later (a larger font), it grows.
TEST_F(HudTest, AParentSizedByItsLayoutGrowsWithItsContentAfterward) {
    attach();
    // A layout sets the window's minimum from its content, here 300 × 200.
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setMinimumSize(300, 200);
    layout->addWidget(content);
    processEvents();
    ASSERT_EQ(window_->minimumSize(), QSize(300, 200));

    hud().present(std::nullopt);
    advance(milliseconds(150));
    hud().dismiss();
    EXPECT_EQ(window_->minimumSize(), QSize(300, 200));
    // The maximum given back is Qt's unbounded size, not the size held during the overlay.
    EXPECT_EQ(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // A larger content minimum must reach the window through its layout again and make it grow.
    content->setMinimumSize(600, 400);
    ASSERT_TRUE(processEventsUntil([&] { return window_->minimumSize() == QSize(600, 400); }));
    EXPECT_GE(window_->width(), 600);
    EXPECT_GE(window_->height(), 400);
}

TEST_F(HudTest, WhileTheOverlayIsUpTheWindowTakesNoClicksOrKeys) {
    attach();
    int clicks = 0;
    QObject::connect(button_, &QPushButton::clicked, [&] { ++clicks; });
    button_->setFocus();

    hud().present(std::nullopt);
    // Neither the click nor the Space key on the focused button may reach it while the overlay is
    // up.
    QTest::mouseClick(button_, Qt::LeftButton);
    QTest::keyClick(button_, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);

    advance(milliseconds(150));
    hud().dismiss();
    // Only this click after the dismissal counts, so `clicks` becomes 1.
    QTest::mouseClick(button_, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HudTest, WithoutAMainWindowRequestsShowNothing) {
    // Never attached.
    hud().present(std::nullopt);
    hud().dismiss();
    EXPECT_FALSE(overlayShown());

    // Attached, then the window goes.
    attach();
    window_.reset();
    // The user interface notices that its window was destroyed.
    EXPECT_EQ(userInterface_.mainWindow(), nullptr);
    hud().present("Loading ...");
    hud().dismiss();
    // Runs any queued work of the two requests against the missing window.
    processEvents();
}

TEST_F(HudTest, ASecondAttachReplacesTheWindowWithoutSubscribingAgain) {
    attach();
    auto other = std::make_unique<QWidget>();
    other->resize(300, 200);
    other->show();
    userInterface_.attach(other.get());
    ASSERT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));

    const LogCapture log;
    events_.hudPresentingRequest()->sendOnMain("Combining ...");
    platform::dispatch::runUntilIdle();
    // The overlay must go to the second window only, none to the first.
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(descendants<LxHudWindow>(*other).size(), 1u);
    // A second subscription would have shown a second overlay, replacing (and so releasing)
    // the first.
    EXPECT_FALSE(log.contains("deinit - LxHudController"));

    advance(milliseconds(150));
    events_.hudDismissingRequest()->sendOnMain({});
    platform::dispatch::runUntilIdle();
    // The release of the controller is logged only once the overlay is dismissed.
    EXPECT_TRUE(log.contains("deinit - LxHudController"));
}

}  // namespace
