#include <memory>
#include <string>
#include <tuple>

#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/WindowFramePlacement.h"
#include "support/QtApplicationTest.h"

namespace {

using platform::qt::frameMarginsOf;
using platform::qt::keepFrameOnScreen;
using platform::qt::roomOnScreen;
using platform::qt::wholePixelMargins;

// Qt tells a window manager's frame in points, each side's pixels divided by the scale and
// rounded; counted as wholePixelMargins makes them, the margins hold every pixel that rounds
// so, and no more than a point over. At 100 % and 200 %, where no pixel is lost to rounding,
// they are as told.
TEST(WholePixelMarginsTest, HoldEveryPixelOfTheFrameAtAnyScale) {
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        for (int pixels = 0; pixels <= 40; ++pixels) {
            SCOPED_TRACE(testing::Message() << pixels << " pixels at " << ratio);
            // Each side a different width, so that a side read for another shows.
            const QMargins frame(pixels, pixels + 19, pixels + 1, pixels + 4);
            const QMargins told(qRound(frame.left() / ratio), qRound(frame.top() / ratio),
                                qRound(frame.right() / ratio), qRound(frame.bottom() / ratio));
            const QMargins counted = wholePixelMargins(told, ratio);
            for (const auto& [side, framePixels, toldPoints, countedPoints] :
                 {std::tuple{"left", frame.left(), told.left(), counted.left()},
                  std::tuple{"top", frame.top(), told.top(), counted.top()},
                  std::tuple{"right", frame.right(), told.right(), counted.right()},
                  std::tuple{"bottom", frame.bottom(), told.bottom(), counted.bottom()}}) {
                EXPECT_GE(countedPoints * ratio, framePixels) << side;
                EXPECT_LE(countedPoints, toldPoints + 1) << side;
                if (ratio == 1 || ratio == 2) {
                    EXPECT_EQ(countedPoints, toldPoints) << side;
                }
            }
        }
    }
}

// Content that needs `need`, as far as its window's screen has room for it, frame included: a
// main window's panes on a small screen, whose lists scroll where they are lower.
class RoomBoundedContent final : public QWidget {
public:
    void setNeed(QSize need) {
        need_ = need;
        updateGeometry();
    }

    QSize minimumSizeHint() const override { return need_.boundedTo(roomOnScreen(*this)); }
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    QSize need_;
};

// A window with such content on a 1280 × 800 screen at 200 % (640 × 400 points), where the
// offscreen platform gives every normal window a frame of 2 on each side and none to a
// full-screen one.
class FrameKeeperTest : public QtApplicationTest {
protected:
    void SetUp() override {
        useOffscreenScreen({.width = 640, .height = 400, .devicePixelRatio = 2});
        QtApplicationTest::SetUp();
        window_ = std::make_unique<QWidget>();
        content_ = new RoomBoundedContent;
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content_);
        window_->resize(300, 200);
    }

    void TearDown() override {
        window_.reset();
        QtApplicationTest::TearDown();
    }

    QRect available() const { return window_->screen()->availableGeometry(); }

    // Shows the window full screen, where it has no frame, its content sized then; then leaves
    // full screen, and the frame comes: as on a desktop whose window manager tells the frame
    // only after the window shows.
    void showAndFrame(QSize need) {
        window_->showFullScreen();
        processEvents();
        keepFrameOnScreen(window_.get());
        content_->setNeed(need);
        processEvents();
        window_->showNormal();
        processEvents();
        ASSERT_GT(window_->frameGeometry().width(), window_->width()) << "not framed";
    }

    // The whole frame lies in the free area, and the window's minimum is the room the frame
    // leaves there, no more (it would hang off the screen) and no less (the content needs it).
    bool liesWholeInAllTheRoom() const {
        const QSize room = available().size().shrunkBy(frameMarginsOf(*window_));
        return available().contains(window_->frameGeometry()) &&
               window_->minimumWidth() == room.width();
    }

    std::string frame() const {
        const QRect frame = window_->frameGeometry();
        return QString("frame %1,%2 %3x%4, minimum width %5")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(window_->minimumWidth())
            .toStdString();
    }

    std::unique_ptr<QWidget> window_;
    RoomBoundedContent* content_ = nullptr;
};

// Content wider than the screen sized while the window had no frame takes the room the frame
// leaves once it comes.
TEST_F(FrameKeeperTest, AWindowFramedAfterItShowsLiesWhole) {
    showAndFrame({1000, 200});
    EXPECT_TRUE(processEventsUntil([&] { return liesWholeInAllTheRoom(); })) << frame();
}

// The same content sized before the window shows, as a main window is at start: the frame
// known once it shows counts.
TEST_F(FrameKeeperTest, AWindowSizedBeforeItShowsLiesWhole) {
    content_->setNeed({1000, 200});
    window_->layout()->activate();
    window_->show();
    keepFrameOnScreen(window_.get());
    EXPECT_TRUE(processEventsUntil([&] { return liesWholeInAllTheRoom(); })) << frame();
}

// Content that grows (packages dropped) once the window lies at the bottom of the screen: the
// window grows to the room the screen has and moves up to stay whole.
TEST_F(FrameKeeperTest, AFramedWindowWhoseContentGrowsStaysWhole) {
    showAndFrame({1000, 200});
    ASSERT_TRUE(processEventsUntil([&] { return liesWholeInAllTheRoom(); })) << frame();
    // A window's position is that of its frame.
    window_->move(window_->x(), available().bottom() + 1 - window_->frameGeometry().height());
    processEvents();
    ASSERT_EQ(window_->frameGeometry().bottom(), available().bottom());

    content_->setNeed({1000, 1000});
    EXPECT_TRUE(processEventsUntil([&] {
        return liesWholeInAllTheRoom() && window_->frameGeometry().height() == available().height();
    })) << frame();
}

// A full-screen window covers the screen, panels included, with no frame: it is left so.
TEST_F(FrameKeeperTest, AFullScreenWindowIsLeftAsTheDesktopShowsIt) {
    content_->setNeed({1000, 1000});
    window_->showFullScreen();
    processEvents();
    keepFrameOnScreen(window_.get());
    processEvents();
    EXPECT_EQ(window_->geometry(), window_->screen()->geometry());
}

}  // namespace
