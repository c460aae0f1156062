/*
 * Renders the main window, the problems sheet and the error card at device pixel ratios 1, 1.5 and
 * 2, in each appearance of kAppearances, with and without a 14-point application font, and checks
 * from the pixels that every text reads, that the error message shows once and whole and that the
 * card's rounded corners let the backdrop through. ScaledWindowTest takes the offscreen screen's
 * ratio from its parameter, holds palette and font from beforeLaunch, and releases both only after
 * the base teardown.
 */
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "ui-app/LineLimitedLabel.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/ProblemListTestSupport.h"
#include "ui-app/ViewTestSupport.h"

namespace {

// The window on a screen of the scale given (1, 1.5 or 2), in a light or a dark palette, at
// the desktop's default font or at 14 points: every view is checked from the pixels drawn.
using Look = std::tuple<double, Appearance, bool>;

class ScaledWindowTest : public MainWindowTest, public testing::WithParamInterface<Look> {
protected:
    static double scale() { return std::get<0>(GetParam()); }
    static const Appearance& appearance() { return std::get<1>(GetParam()); }
    static bool largeFont() { return std::get<2>(GetParam()); }

    OffscreenScreen screen() const override {
        return {.width = 2560, .height = 1600, .devicePixelRatio = scale()};
    }

    void beforeLaunch() override {
        palette_.emplace(appearance().palette());
        // The application font is only replaced in the large-font instances; the others keep the
        // desktop default.
        if (largeFont()) {
            font_.emplace(14);
        }
    }

    void TearDown() override {
        // Font and palette are released after the window is torn down, never while it still draws.
        MainWindowTest::TearDown();
        font_.reset();
        palette_.reset();
    }

    std::string named(const std::string& view) const {
        // At scale 2 with the large font, view "error-in-window" becomes "scaled-200-", the
        // appearance's name, then "-14pt-error-in-window".
        return "scaled-" + std::to_string(static_cast<int>(scale() * 100)) + "-" +
               appearance().name + (largeFont() ? "-14pt-" : "-") + view;
    }

    // The error card's message shown in `view` now; null while none shows.
    static QLabel* shownErrorMessage(const QWidget& view) {
        // Several labels may carry this name; only one that is visible counts.
        for (QLabel* label : view.findChildren<QLabel*>("errorMessage")) {
            if (label->isVisible()) {
                return label;
            }
        }
        return nullptr;
    }

    // Sends `text` as a failure and waits until its card has sprung in over `view`.
    QLabel* showError(const QWidget& view, const std::string& text) {
        events_.failurePresentRequest()->sendOnMain(text);
        // EXPECT rather than ASSERT, since the helper returns a value; on timeout it returns null
        // and callers stop on that.
        EXPECT_TRUE(processEventsUntil([&] { return shownErrorMessage(view) != nullptr; }));
        processEvents();
        return shownErrorMessage(view);
    }

    static QRect inPicture(const QWidget& widget, const QWidget& view, double scale) {
        return inPicturePixels(QRect(widget.mapTo(&view, QPoint(0, 0)), widget.size()), scale);
    }

    // `message` shows once and whole in `picture`, a rendering of `view`.
    static void expectShownOnceAndWhole(QLabel& message, const QWidget& view,
                                        const QImage& picture) {
        // The message's rectangle in picture pixels, grown by one pixel on each side, is the area
        // the red text must lie whole within.
        expectRedTextShownOnceAndWhole(
            message, picture,
            inPicture(message, view, picture.devicePixelRatio()).adjusted(-1, -1, 1, 1));
    }

    // Around each of `card`'s four rounded corners, where the card leaves the backdrop to
    // show, `picture` (a rendering of `view`) shows what it shows just beyond the card's edges
    // there: the pixel in the very corner of the card's rectangle matches the nearer of its
    // neighbours three pixels out, across the card's top or bottom and across its side.
    static void expectCornersShowTheBackdrop(const QWidget& card, const QWidget& view,
                                             const QImage& picture) {
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        // Shrunk by one pixel so each corner point is the card rectangle's own outermost pixel,
        // inside the rounding.
        const QRect rect = inPicture(card, view, picture.devicePixelRatio()).adjusted(1, 1, -1, -1);
        for (const auto& [corner, outward] :
             {std::pair{rect.topLeft(), QPoint(-1, -1)}, std::pair{rect.topRight(), QPoint(1, -1)},
              std::pair{rect.bottomLeft(), QPoint(-1, 1)},
              std::pair{rect.bottomRight(), QPoint(1, 1)}}) {
            const int shown = qGray(image.pixel(corner));
            const int acrossSide = qGray(image.pixel(corner + QPoint(3 * outward.x(), 0)));
            const int acrossEdge = qGray(image.pixel(corner + QPoint(0, 3 * outward.y())));
            // The nearer neighbour must be within 12 grey levels: a corner at 240 beside 238 and
            // 100 passes on the first.
            EXPECT_LE(std::min(std::abs(shown - acrossSide), std::abs(shown - acrossEdge)), 12)
                << "corner at " << corner.x() << "," << corner.y() << ": " << shown << " beside "
                << acrossSide << " and " << acrossEdge;
        }
    }

    std::optional<ScopedApplicationPalette> palette_;
    std::optional<ScopedApplicationFont> font_;
};

TEST_P(ScaledWindowTest, TheErrorCardShowsWholeWithItsCornersOverTheWindowAndOverASheet) {
    accept("a");
    QLabel* inWindow = showError(mainView(), "Please install Orbin to open the project file");
    ASSERT_NE(inWindow, nullptr);
    const QImage window = mainView().grab().toImage();
    // Rectangles are scaled by the picture's ratio, so it must match the screen's scale for them
    // to land on the card.
    ASSERT_EQ(window.devicePixelRatio(), scale());
    expectShownOnceAndWhole(*inWindow, mainView(), window);
    expectCornersShowTheBackdrop(*inWindow->parentWidget(), mainView(), window);
    keepPicture(picture(), named("error-in-window"));
    // The first card is dismissed before the result sheet opens, so only the second card shows
    // over it.
    mainView().errorMessage()->setIsSome(false);

    mainView().outputPane()->savedOrbFile()->change(
        std::string("/home/anna/Plans/Combined Project.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    QLabel* overSheet = showError(*sheet(), "Failed to open Orbin app");
    ASSERT_NE(overSheet, nullptr);
    const QImage result = sheet()->grab().toImage();
    expectShownOnceAndWhole(*overSheet, *sheet(), result);
    expectCornersShowTheBackdrop(*overSheet->parentWidget(), *sheet(), result);
    keepPicture(picture(), named("error-over-result-sheet"));
}

TEST_P(ScaledWindowTest, EveryTextOfTheWindowAndItsSheetsReads) {
    accept("Roll-out", {.team = {{"Anna"}, {"Bert"}, {"Carla"}}});
    processEvents();
    const auto expectReadable = [](QWidget& view) {
        std::vector<const QWidget*> custom;
        for (const LineLimitedLabel* label : descendants<LineLimitedLabel>(view)) {
            custom.push_back(label);
        }
        const QImage picture = view.grab().toImage();
        EXPECT_GT(expectReadableText(view, picture, custom) +
                      expectReadableElements(picture, problemListTexts(view)),
                  0);
    };
    expectReadable(mainView());
    keepPicture(picture(), named("main-window"));

    engine_->projectValidatingFailedEvent()->send(sharedResult(
        {.currency = "USD instead of EUR",
         .resources = std::vector<std::string>{"Anna: cost rate 80.0 which is not the same as "
                                               "the value 95.0 of the other projects"},
         .linkType = "Simple list"}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    expectReadable(*sheet());
    keepPicture(picture(), named("problems-sheet"));
}

// Three scales, each appearance and both font sizes; names look like "x150_" then the appearance
// name, with "_14pt" for the large font.
INSTANTIATE_TEST_SUITE_P(Looks, ScaledWindowTest,
                         testing::Combine(testing::Values(1.0, 1.5, 2.0),
                                          testing::ValuesIn(kAppearances), testing::Bool()),
                         [](const testing::TestParamInfo<Look>& info) {
                             return "x" +
                                    std::to_string(
                                        static_cast<int>(std::get<0>(info.param) * 100)) +
                                    "_" + std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "_14pt" : "");
                         });

}  // namespace
