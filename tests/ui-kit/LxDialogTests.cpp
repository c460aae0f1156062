/*
 * Tests the dialog kit: action buttons whose modifiers give changed copies, and a host that shows
 * a card over its content while a toggle state holds a message and removes it when the state is
 * cleared. The fixture places the host over `HalfBlack` content in a 400 × 300 window with
 * animations off, so a state change presents at once. It counts card builds and keeps guarded
 * pointers to the last card and message, so tests see them deleted. Pixel checks grab the host and
 * read known spots; a subclass parameterized by device pixel ratio repeats the picture checks on
 * offscreen screens, and the last test turns animations on.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "reactive/LxRxToogleState.h"
#include "support/QtApplicationTest.h"
#include "support/ViewRendering.h"
#include "ui-kit/LxAnimation.h"
#include "ui-kit/LxColor.h"
#include "ui-kit/LxDialog.h"
#include "ui-kit/LxDialogActionButton.h"
#include "ui-kit/LxRxBindings.h"

namespace {

TEST(LxDialogActionButtonTest, ModifiersChangeOneFieldOfACopy) {
    int runs = 0;
    const LxDialogActionButton plain("Keep", [&] { ++runs; });
    EXPECT_EQ(plain.title(), "Keep");
    EXPECT_EQ(plain.style(), LxDialogActionButtonStyle::normal());
    EXPECT_TRUE(plain.enabled());

    // `styled` returns a changed copy; `plain` keeps its normal style, as checked below.
    const LxDialogActionButton done = plain.styled(LxDialogActionButtonStyle::done());
    EXPECT_EQ(done.title(), "Keep");
    EXPECT_TRUE(done.enabled());
    EXPECT_EQ(done.style(), LxDialogActionButtonStyle::done());
    EXPECT_EQ(plain.style(), LxDialogActionButtonStyle::normal());
    // The copy carries the same action, which counts through the captured `runs`.
    done.action()();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(plain.enabled(false).enabled());

    // Without a title, the done button is titled "Done".
    EXPECT_EQ(LxDialogActionButton::done([] {}).title(), "Done");
    EXPECT_EQ(LxDialogActionButton::done("Close", [] {}).title(), "Close");
    EXPECT_EQ(LxDialogActionButton::done("Close", [] {}).style(),
              LxDialogActionButtonStyle::done());
}

class LxDialogTest : public QtApplicationTest {
protected:
    void SetUp() override {
        QtApplicationTest::SetUp();
        // Animations are a global switch, so each test sets it off here and TearDown sets it on
        // again for later tests.
        LxAnimation::setEnabled(false);
        window_ = std::make_unique<QWidget>();
        window_->setLayout(new QVBoxLayout);
        window_->layout()->setContentsMargins(0, 0, 0, 0);
        window_->resize(400, 300);
    }

    void TearDown() override {
        // The window owns the host and its card; destroying it before `processEvents` lets their
        // queued deletions run.
        window_.reset();
        processEvents();
        LxAnimation::setEnabled(true);
        QtApplicationTest::TearDown();
    }

    // A host over content that is black on the left half and white on the right, with a dialog
    // card of the state's message and the given buttons (a "Close" button when none).
    void makeHost(std::function<std::vector<LxDialogActionButton>(const platform::qt::Dismiss&)>
                      makeButtons = {}) {
        // The builder runs for each presentation (counted by `builds_`) and is called only while
        // the state holds a value, which it dereferences.
        host_ = lxDialog(new HalfBlack, lx::isSomeBinding(state_),
                         [this, makeButtons](const platform::qt::Dismiss& dismiss) {
                             ++builds_;
                             auto* message = new QLabel(QString::fromStdString(*state_->value()));
                             if (styleMessage_) {
                                 styleMessage_(*message);
                             }
                             // Overwritten on each build; the `QPointer` fields turn null once the
                             // widget they point at is deleted.
                             message_ = message;
                             std::vector<QWidget*> actions;
                             for (const auto& button :
                                  makeButtons
                                      ? makeButtons(dismiss)
                                      : std::vector{LxDialogActionButton::done("Close", dismiss)}) {
                                 actions.push_back(button.makeWidget());
                             }
                             card_ = LxDialog::create(message, actions);
                             return card_.data();
                         });
        // With no layout margins, the host fills the whole 400 × 300 window.
        window_->layout()->addWidget(host_);
        window_->show();
        processEvents();
    }

    // Coordinates are in the grabbed picture's pixels, which equal host points only at a ratio of
    // 1.
    QColor pixel(int x, int y) const { return host_->grab().toImage().pixelColor(x, y); }

    std::vector<QAbstractButton*> buttons() const {
        if (!card_) {
            return {};
        }
        const QList<QAbstractButton*> found = card_->findChildren<QAbstractButton*>();
        return {found.begin(), found.end()};
    }

    // The card's widgets can be nested, so their position is mapped up to the host.
    QRect inHost(const QWidget* widget) const {
        return {widget->mapTo(host_, QPoint(0, 0)), widget->size()};
    }

    class HalfBlack final : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.fillRect(rect(), Qt::white);
            // Columns 0 to width/2 − 1 are black; in a 400-wide host that is 0 to 199.
            painter.fillRect(QRect(0, 0, width() / 2, height()), Qt::black);
        }
    };

    // Styles each card's message when set.
    std::function<void(QLabel&)> styleMessage_;
    const std::shared_ptr<LxRxToogleState<std::string>> state_ =
        LxRxToogleState<std::string>::create();
    std::unique_ptr<QWidget> window_;
    LxDialogHost* host_ = nullptr;
    QPointer<QWidget> card_;
    QPointer<QLabel> message_;
    int builds_ = 0;
};

TEST_F(LxDialogTest, WhilePresentedTheContentIsBlurredDisabledAndVeiledUnderACentredCard) {
    makeHost();
    // Away from the card in the middle and from the content's outer edges.
    const QPoint blackEdge(host_->width() / 2 - 2, 40);
    const QPoint black(40, host_->height() - 40);
    const QPoint white(host_->width() - 40, 40);
    const auto pixelAt = [this](QPoint point) { return pixel(point.x(), point.y()); };
    EXPECT_EQ(pixelAt(blackEdge), QColor(Qt::black));
    EXPECT_EQ(pixelAt(white), QColor(Qt::white));
    EXPECT_EQ(builds_, 0);

    // With animations off the card exists right after the change, with no event processing.
    state_->change("Loading project failed");
    ASSERT_TRUE(card_);
    EXPECT_TRUE(host_->isPresented());
    EXPECT_FALSE(host_->content()->isEnabled());
    EXPECT_GT(pixelAt(blackEdge).red(), 0) << "the black edge is not blurred";
    EXPECT_EQ(pixelAt(black), QColor(Qt::black));
    // The veil takes white to about 128, while the black point far from the white half stays
    // black.
    EXPECT_NEAR(pixelAt(white).red(), 128, 2) << "not veiled at half opacity";
    EXPECT_EQ(inHost(card_).center(), host_->rect().center());

    // "Close" dismisses: the state turns to none but keeps its last value, and the card is
    // deleted.
    QTest::mouseClick(buttons().at(0), Qt::LeftButton);
    processEvents();
    EXPECT_FALSE(state_->isSome());
    EXPECT_EQ(state_->value(), "Loading project failed");
    EXPECT_FALSE(host_->isPresented());
    EXPECT_TRUE(card_.isNull());
    EXPECT_TRUE(host_->content()->isEnabled());
    EXPECT_EQ(pixelAt(blackEdge), QColor(Qt::black));
    EXPECT_EQ(pixelAt(white), QColor(Qt::white));
}

TEST_F(LxDialogTest, ANewMessageWhileShownRebuildsTheOneCard) {
    makeHost();
    state_->change("first failure");
    ASSERT_TRUE(message_);
    EXPECT_EQ(message_->text(), "first failure");

    // A second message while shown builds a fresh card; exactly one label left means the old card
    // is gone.
    state_->change("second failure");
    processEvents();
    ASSERT_TRUE(message_);
    EXPECT_EQ(message_->text(), "second failure");
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(host_->findChildren<QLabel*>().size(), 1) << "cards are stacked";
    EXPECT_EQ(inHost(card_).center(), host_->rect().center());
}

TEST_F(LxDialogTest, ActionsShareTheRowEquallyOnePointApartBelowTheContent) {
    std::vector<std::string> ran;
    makeHost([&](const platform::qt::Dismiss& dismiss) {
        return std::vector{
            LxDialogActionButton("OK", [&ran] { ran.push_back("OK"); }),
            LxDialogActionButton("Remove every source", LxDialogActionButtonStyle::destruction(),
                                 [&ran, dismiss] {
                                     ran.push_back("Remove");
                                     dismiss();
                                 }),
            LxDialogActionButton("Later", LxDialogActionButtonStyle::cancel(), false,
                                 [&ran] { ran.push_back("Later"); }),
        };
    });
    state_->change("x");
    const std::vector<QAbstractButton*> row = buttons();
    ASSERT_EQ(row.size(), 3u);
    for (std::size_t index = 0; index < row.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(row[index]->width(), row[0]->width());
        EXPECT_GE(row[index]->width(), row[index]->sizeHint().width());
        // A QRect's bottom is its last row, so bottom + 2 leaves one row between message and
        // buttons; left after right + 2 leaves one column between buttons.
        EXPECT_EQ(inHost(row[index]).top(), inHost(message_).bottom() + 2);
        if (index > 0) {
            EXPECT_EQ(inHost(row[index]).left(), inHost(row[index - 1]).right() + 2);
        }
    }
    // The last button reaches the card's right edge, so the row spans the card.
    EXPECT_EQ(inHost(row.back()).right(), inHost(card_).right());

    // "Later" is disabled and "OK" does not dismiss, so the state stays set until "Remove" runs
    // and dismisses.
    QTest::mouseClick(row[2], Qt::LeftButton);
    QTest::mouseClick(row[0], Qt::LeftButton);
    EXPECT_TRUE(state_->isSome());
    QTest::mouseClick(row[1], Qt::LeftButton);
    processEvents();
    EXPECT_EQ(ran, (std::vector<std::string>{"OK", "Remove"}));
    EXPECT_FALSE(state_->isSome());
}

TEST_F(LxDialogTest, APressedButtonShowsTheSystemBackgroundUntilReleased) {
    makeHost();
    state_->change("x");
    QAbstractButton* button = buttons().at(0);
    // Between the focus ring along the button's edge and its text.
    const QPoint background = button->mapTo(host_, QPoint(button->width() / 2, 4));
    EXPECT_EQ(pixel(background.x(), background.y()).rgb(),
              LxColor::secondarySystemBackground().rgb());

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_EQ(pixel(background.x(), background.y()).rgb(), LxColor::systemBackground().rgb());
    // Releasing completes the click on "Close", which dismisses.
    QTest::mouseRelease(button, Qt::LeftButton);
    processEvents();
    EXPECT_FALSE(state_->isSome());
}

// The card's lower left corner lies over the black half, where the veil and the shadow leave
// black: a corner cut pixel by pixel goes from black straight to the button's grey, an
// antialiased one passes through greys between.
TEST_F(LxDialogTest, TheCardsCornersAreAntialiased) {
    makeHost();
    state_->change("x");
    processEvents();
    const QImage picture = host_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect card = inHost(card_);
    // The corner must lie over the black half for the grey test to mean anything.
    ASSERT_LT(card.left(), host_->width() / 2);
    const int buttonGrey = qGray(LxColor::secondarySystemBackground().rgb());
    for (int y = card.bottom() - 5; y <= card.bottom() - 1; ++y) {
        SCOPED_TRACE(y);
        int between = 0;
        for (int x = card.left(); x < card.left() + 12; ++x) {
            const int grey = qGray(picture.pixel(x, y));
            // A grey more than 5 above black and more than 5 below the button's grey can only come
            // from blending at the edge.
            between += grey > 5 && grey < buttonGrey - 5 ? 1 : 0;
        }
        EXPECT_GE(between, 1);
    }
}

// The dialog on a screen of the scale given: at 1.25, 1.5 and 2 the card is drawn at the
// screen's resolution, as at 1. The message is red on a white ground it fills itself, as an
// error card's is.
class ScaledLxDialogTest : public LxDialogTest, public testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        // The offscreen screen is set before the base SetUp so the window is made on it.
        useOffscreenScreen({.width = 1600, .height = 1000, .devicePixelRatio = GetParam()});
        LxDialogTest::SetUp();
        ASSERT_EQ(window_->devicePixelRatio(), GetParam());
        // The label fills its own white ground and has margins, so its red text sits on white, as
        // an error card's does.
        styleMessage_ = [](QLabel& message) {
            QPalette palette = message.palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            palette.setColor(QPalette::Window, Qt::white);
            message.setPalette(palette);
            message.setAutoFillBackground(true);
            message.setContentsMargins(8, 8, 8, 8);
        };
    }
};

// A card pictured at 1 and tiled over its area shows its message several times, cut.
TEST_P(ScaledLxDialogTest, TheMessageShowsOnceAndWhole) {
    makeHost();
    state_->change("Failed to save!");
    processEvents();
    const QImage picture = host_->grab().toImage();
    ASSERT_EQ(picture.devicePixelRatio(), GetParam());
    expectRedTextShownOnceAndWhole(
        *message_, picture, inPicturePixels(inHost(message_), GetParam()).adjusted(-1, -1, 1, 1));
    keepPicture(picture, "dialog-card-scale-" + QString::number(GetParam()).toStdString());
}

// The top corners lie on the message, which fills its own ground, the bottom ones on the
// button; whatever lies under them, the backdrop shows around all four alike. The host is
// black on the left and white on the right, so each top corner is compared with the bottom
// corner below it, mirrored.
TEST_P(ScaledLxDialogTest, TheCardsFourCornersShowTheBackdropAlike) {
    makeHost();
    state_->change("Failed to save!");
    processEvents();
    // The window is grabbed; the host fills it without margins, so host coordinates match.
    const QImage picture = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect card = inPicturePixels(inHost(card_), GetParam());
    // The corner radius of 12 points in picture pixels, e.g. 18 at 1.5.
    const double radius = 12 * GetParam();
    int compared = 0;
    for (int dy = 0; dy < radius; ++dy) {
        for (int dx = 0; dx < radius; ++dx) {
            // Well outside the arc of the corner, in any of the four.
            if (std::hypot(radius - dx, radius - dy) < radius + 3) {
                continue;
            }
            // The top point and its mirrored bottom point share one x, so the backdrop under both
            // is the same half.
            for (const auto& [top, bottom] :
                 {std::pair{QPoint(card.left() + dx, card.top() + dy),
                            QPoint(card.left() + dx, card.bottom() - dy)},
                  std::pair{QPoint(card.right() - dx, card.top() + dy),
                            QPoint(card.right() - dx, card.bottom() - dy)}}) {
                const QRgb above = picture.pixel(top);
                const QRgb below = picture.pixel(bottom);
                ++compared;
                EXPECT_NEAR(qGray(above), qGray(below), 6)
                    << "at " << dx << "," << dy << " from the corner";
            }
        }
    }
    // At 1.0 eight offsets pass the arc test, compared on both sides: 16 comparisons, so the loop
    // surely reached corner pixels.
    EXPECT_GT(compared, 8);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledLxDialogTest, testing::Values(1.0, 1.25, 1.5, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             // Names the cases x100, x125, x150 and x200.
                             return "x" + std::to_string(static_cast<int>(info.param * 100));
                         });

TEST_F(LxDialogTest, AnimatedPresentationEndsWithTheLiveCardAndSurvivesTheHostGoing) {
    LxAnimation::setEnabled(true);
    makeHost();
    state_->change("x");
    ASSERT_TRUE(card_);
    // Animated, the card is not shown as a widget at first.
    EXPECT_FALSE(card_->isVisible()) << "the card should spring in as a picture first";
    ASSERT_TRUE(processEventsUntil([&] { return card_->isVisible(); }));
    // At (395, 5) the veil has settled to about half grey over white.
    EXPECT_NEAR(pixel(host_->width() - 5, 5).red(), 128, 20);

    QTest::mouseClick(buttons().at(0), Qt::LeftButton);
    // Waits until the dismissal's animation has removed the veil.
    ASSERT_TRUE(processEventsUntil([&] { return pixel(host_->width() - 5, 5) == Qt::white; }));

    // Presented again and gone in the middle of its animations.
    state_->change("y");
    processEvents();
    // Deleting the host mid-animation must take the card with it and leave no animation working on
    // deleted widgets.
    delete host_;
    processEvents();
    EXPECT_TRUE(card_.isNull());
}

}  // namespace
