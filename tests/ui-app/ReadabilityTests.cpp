/*
 * Checks, from rendered pixels, that the main window, its sheets and the error card read in each
 * desktop appearance, that each control that takes the keyboard focus visibly changes when
 * focused, and that every character the views draw has a glyph in some installed font.
 * ReadableWindowTest and FocusIndicationTest both build on MainWindowTest: each holds its palette
 * from beforeLaunch until after the base TearDown has run. Each test drives the window through
 * events (an accepted source, a validation failure, a saved file, a failure request), waits with
 * processEventsUntil for the view to appear, then grabs it and compares pixels. Pictures are kept
 * under names built from the test's parameters.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "ui-app/AppServices.h"
#include "ui-app/LineLimitedLabel.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/ProblemListTestSupport.h"
#include "ui-app/ViewTestSupport.h"

namespace {

// The window as a desktop of a light and of a dark theme shows it; every text in it is
// checked from the pixels drawn.
class ReadableWindowTest : public MainWindowTest, public testing::WithParamInterface<Appearance> {
protected:
    // The parameter's palette is held in palette_ for the test's whole length; TearDown resets it,
    // so each test emplaces into an empty optional.
    void beforeLaunch() override { palette_.emplace(GetParam().palette()); }

    void TearDown() override {
        // The base teardown runs first, so the window is gone before the palette it was drawn with
        // is released.
        MainWindowTest::TearDown();
        palette_.reset();
    }

    // Gives each appearance its own picture name: the view, a dash, then the appearance's name.
    std::string named(const std::string& view) const { return view + "-" + GetParam().name; }

    // Every text of `view`, drawn in `picture`, reads; there is at least one.
    static void expectReadable(const QWidget& view, const QImage& picture) {
        // LineLimitedLabel widgets are handed to expectReadableText as a separate list of custom
        // widgets, gathered here through descendants.
        std::vector<const QWidget*> custom;
        for (const LineLimitedLabel* label : descendants<LineLimitedLabel>(view)) {
            custom.push_back(label);
        }
        // The two counts are summed and must exceed zero, so a picture with no text at all fails
        // instead of passing with nothing checked; the problem list's rows come in as elements
        // with rectangles, since the list draws them itself.
        EXPECT_GT(expectReadableText(view, picture, custom) +
                      expectReadableElements(picture, problemListTexts(view)),
                  0);
    }

    // A source whose profile fills every section, the team with more members than fit.
    void acceptRichSource() {
        combinetest::SourceSettings settings;
        // Twelve members, each pushed as a one-field entry.
        for (const char* name : {"Anna", "Bert", "Carla", "Dirk", "Eva", "Frank", "Greta", "Hans",
                                 "Ines", "Jonas", "Karin", "Lars"}) {
            settings.team.push_back({name});
        }
        accept("Roll-out", settings);
        // Lets the view take in the accepted source before a caller grabs it.
        processEvents();
    }

    // The pixels that change when `widget` takes the focus, compared with the background around
    // them: some change, and what they show stands out at 3:1, as any part of a control must.
    static void expectFocusShows(QWidget& widget, QWidget& view) {
        // Names the widget in any failure below, since one test checks several.
        SCOPED_TRACE(widget.objectName().toStdString());
        // Whatever holds the focus gives it up first; if `widget` kept it from before, both
        // pictures would match and the count of changed pixels would stay at zero.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        processEvents();
        // Both pictures are converted to RGB32 so pixel() compares values of the same format.
        const QImage unfocused = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        widget.setFocus(Qt::TabFocusReason);
        // The focus can arrive a little later than setFocus returns; the test stops here if it
        // never does.
        ASSERT_TRUE(processEventsUntil([&] { return widget.hasFocus(); }));
        const QImage focused = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int changed = 0;
        // Starts at 1, the ratio of a colour with itself, so strongest is the highest contrast of
        // any changed pixel with its former colour.
        double strongest = 1;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) != unfocused.pixel(x, y)) {
                    ++changed;
                    strongest = std::max(strongest, wcagContrast(QColor(focused.pixel(x, y)),
                                                                 QColor(unfocused.pixel(x, y))));
                }
            }
        }
        // Needs at least 21 changed pixels; a single pixel at 3:1 then meets the second check.
        EXPECT_GT(changed, 20) << "no focus indicator";
        EXPECT_GE(strongest, 3.0);
    }

    std::optional<ScopedApplicationPalette> palette_;
};

TEST_P(ReadableWindowTest, EveryTextOfTheWindowReadsEmptyAndWithASource) {
    processEvents();
    // First with no source accepted, then with the rich source, so both states of the window are
    // read.
    expectReadable(mainView(), mainView().grab().toImage());
    keepPicture(picture(), named("main-window-empty"));

    acceptRichSource();
    expectReadable(mainView(), mainView().grab().toImage());
    keepPicture(picture(), named("main-window"));
}

TEST_P(ReadableWindowTest, EveryTextOfTheProblemsSheetReads) {
    accept("a");
    // Six fields are set, two of them lists of two and three entries, so the sheet shows titles
    // and several problems.
    engine_->projectValidatingFailedEvent()->send(sharedResult(
        {.currency = "USD instead of EUR",
         .dialyWorkingHours = "7.5 instead of 8.0",
         .resources = std::vector<std::string>{"Anna: 80.0 / 95.0", "Bert: 10.0 / 12.0"},
         .calendars = std::vector<std::string>{"2024-05-08 is a working day",
                                               "2024-05-09 is not a working day",
                                               "2024-05-10 is not a working day"},
         .datePolicy = "Tasks on all days",
         .linkType = "Simple list"}));
    // The sheet appears through the event loop; one more processEvents handles what is still
    // pending before the grab.
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    expectReadable(*sheet(), sheet()->grab().toImage());
    keepPicture(picture(), named("problems-sheet"));
}

TEST_P(ReadableWindowTest, EveryTextOfTheResultSheetReads) {
    accept("a");
    // Setting the saved file brings up the result sheet, which the wait below looks for.
    mainView().outputPane()->savedOrbFile()->change(
        std::string("/home/anna/Plans/Combined Project.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    expectReadable(*sheet(), sheet()->grab().toImage());
    keepPicture(picture(), named("result-sheet"));
}

// The veil darkens what lies under the card, whatever the palette's brightness.
TEST_P(ReadableWindowTest, TheErrorDialogReadsOverAWindowItDims) {
    processEvents();
    // The window before the failure, for the dimming check at the end.
    const QImage before = mainView().grab().toImage();
    events_.failurePresentRequest()->sendOnMain("Please install Orbin to open the project file");
    // Looked up anew on each call, since the label does not exist until the card is built.
    const auto message = [&] { return mainView().findChild<QLabel*>("errorMessage"); };
    // The live card shows once it has sprung in, the veil long before.
    ASSERT_TRUE(processEventsUntil([&] { return message() != nullptr && message()->isVisible(); }));
    const QImage after = mainView().grab().toImage();

    // The card is the message's parent; its rectangle in window coordinates crops the picture so
    // only the card's texts are read.
    QWidget* card = message()->parentWidget();
    const QRect cardArea(card->mapTo(&mainView(), QPoint(0, 0)), card->size());
    expectReadable(*card, after.copy(cardArea));

    // Halfway from the window's corner to the card's corner, a point off the card: a card at (200,
    // 150) gives (100, 75).
    const QPoint outside(cardArea.left() / 2, cardArea.top() / 2);
    // The grey there must drop by more than 10: at 200 before, it must be below 190 after.
    EXPECT_LT(qGray(after.pixel(outside)), qGray(before.pixel(outside)) - 10)
        << "dimmed, not lightened";
    keepPicture(picture(), named("error-dialog"));
}

TEST_P(ReadableWindowTest, EveryTabStopShowsItsFocus) {
    acceptRichSource();
    // Focus only reaches widgets of the active window, so the window must be active before any
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    for (const char* name : {"sourceProjectList", "profileContent"}) {
        auto* widget = mainView().findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        expectFocusShows(*widget, mainView());
    }
    keepPicture(picture(), named("main-window-focus"));
}

TEST_P(ReadableWindowTest, TheErrorDialogsButtonShowsItsFocus) {
    events_.failurePresentRequest()->sendOnMain("Failed to save!");
    const auto close = [&] { return mainView().findChild<QWidget*>("errorCloseButton"); };
    ASSERT_TRUE(processEventsUntil([&] { return close() != nullptr && close()->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // The close button's grandparent is the card; the pixels are compared over the card alone.
    QWidget* card = close()->parentWidget()->parentWidget();
    expectFocusShows(*close(), *card);
}

// The window and its sheets in a light, a dark and a darker palette, on screens at 100, 150 and
// 200 %: every control that takes the keyboard focus shows it, by a ring that stands out at 3:1
// from what lies under it.
using FocusLook = std::tuple<double, Appearance>;

// Parameters are the device pixel ratio and the appearance, in that order.
class FocusIndicationTest : public MainWindowTest, public testing::WithParamInterface<FocusLook> {
protected:
    static const Appearance& appearance() { return std::get<1>(GetParam()); }

    OffscreenScreen screen() const override {
        return {.width = 2560, .height = 1600, .devicePixelRatio = std::get<0>(GetParam())};
    }

    void beforeLaunch() override { palette_.emplace(appearance().palette()); }

    // The save panel is taken from AppServices::fileDialogPanel, so the save-panel test gets a
    // QFileDialog whose children it can focus.
    platform::qt::SavePanel savePanel() override { return AppServices::fileDialogPanel(); }

    std::string named(const std::string& view) const {
        // At scale 1.5 and appearance "darker", a view "focus" becomes "focus-150-darker".
        return view + "-" + std::to_string(static_cast<int>(std::get<0>(GetParam()) * 100)) + "-" +
               appearance().name;
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        palette_.reset();
    }

    // Renders `view` with nothing focused and with `control` focused: at least as many pixels
    // as go once around the control change, each to a colour 3:1 apart from the one before.
    static void expectFocusRing(QWidget& control, QWidget& view) {
        SCOPED_TRACE(control.objectName().toStdString());
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        processEvents();
        const QImage unfocused = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        control.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(processEventsUntil([&] { return control.hasFocus(); }));
        processEvents();
        const QImage focused = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed image carries the screen's ratio; control coordinates are logical and must
        // be scaled to reach its pixels.
        const double scale = focused.devicePixelRatio();
        // The control's rectangle in view coordinates, grown by 3 logical pixels on each side so a
        // ring drawn just outside it counts, then turned into picture pixels.
        const QRect around = inPicturePixels(
            QRect(control.mapTo(&view, QPoint(0, 0)), control.size()).adjusted(-3, -3, 3, 3),
            scale);
        int standingOut = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                // The grown rectangle can reach past the picture's edge for a control at the
                // border; such points are skipped.
                if (focused.rect().contains(x, y) &&
                    wcagContrast(QColor(focused.pixel(x, y)), QColor(unfocused.pixel(x, y))) >=
                        3.0) {
                    ++standingOut;
                }
            }
        }
        // As many pixels as go once around the control in picture pixels: a 100 by 30 control at
        // scale 1.5 needs 2 × 130 × 1.5 = 390.
        EXPECT_GE(standingOut, 2 * (control.width() + control.height()) * scale)
            << "no focus indication that stands out";
    }

    std::optional<ScopedApplicationPalette> palette_;
};

TEST_P(FocusIndicationTest, EveryControlOfTheWindowShowsItsFocus) {
    accept("Roll-out", {.team = {{"Anna"}, {"Bert"}}});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    for (const char* name : {"sourcesClearButton", "sourceProjectList", "combineButton",
                             "profileContent", "layoutOptionGroup", "projectNameEdit"}) {
        auto* control = mainView().findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        expectFocusRing(*control, mainView());
    }
    keepPicture(picture(), named("focus"));

    events_.failurePresentRequest()->sendOnMain("Failed to save!");
    const auto close = [&] { return mainView().findChild<QWidget*>("errorCloseButton"); };
    ASSERT_TRUE(processEventsUntil([&] { return close() != nullptr && close()->isVisible(); }));
    processEvents();
    // The close button's grandparent, the card, is the view its ring is looked for in.
    expectFocusRing(*close(), *close()->parentWidget()->parentWidget());
}

TEST_P(FocusIndicationTest, EveryControlOfTheSheetsShowsItsFocus) {
    accept("a");
    engine_->projectValidatingFailedEvent()->send(sharedResult({.currency = "USD instead of EUR"}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    for (const char* name : {"problemList", "problemsCloseButton"}) {
        auto* control = sheet()->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        expectFocusRing(*control, *sheet());
    }
    // The problems sheet must be gone before the saved file brings up the result sheet in its
    // place.
    sheet()->reject();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));

    mainView().outputPane()->savedOrbFile()->change(std::string("/home/anna/Plans/Plan.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    for (const char* name : {"revealInFinderButton", "openInOrbinButton", "resultCloseButton"}) {
        auto* control = sheet()->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        expectFocusRing(*control, *sheet());
    }
    keepPicture(sheet()->grab().toImage(), named("focus-result-sheet"));
}

TEST_P(FocusIndicationTest, EveryControlOfTheSavePanelShowsItsFocus) {
    accept("a");
    QFileDialog* panel = combineUntilAsked();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    int controls = 0;
    // Only children that take Tab focus, show within the panel and are enabled are checked;
    // StrongFocus includes the TabFocus bit, so those count too.
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            control->isVisibleTo(panel) && control->isEnabled()) {
            ++controls;
            expectFocusRing(*control, *panel);
        }
    }
    // More than three such controls, so a walk that found almost nothing fails.
    EXPECT_GT(controls, 3);
    keepPicture(panel->grab().toImage(), named("focus-save-panel"));
    panel->reject();
}

// Three scales by three appearances give nine instances, named like "150_darker".
INSTANTIATE_TEST_SUITE_P(
    ScalesAndPalettes, FocusIndicationTest,
    testing::Combine(testing::Values(1.0, 1.5, 2.0),
                     testing::Values(kAppearances[0], kAppearances[1],
                                     Appearance{"darker", darkerDesktopPalette})),
    [](const testing::TestParamInfo<FocusLook>& info) {
        return std::to_string(static_cast<int>(std::get<0>(info.param) * 100)) + "_" +
               std::get<1>(info.param).name;
    });

// The characters of `text` that no installed font has a glyph for: Qt falls back from `font`
// through every font the system offers, and draws an empty box (glyph 0) only when none has one.
QString charactersWithoutGlyph(const QString& text, const QFont& font) {
    // Each code point is laid out alone, so a missing glyph is tied to one character; spaces and
    // other whitespace are skipped, having nothing to draw.
    QString missing;
    for (const char32_t character : text.toUcs4()) {
        const QString shown = QString::fromUcs4(&character, 1);
        if (shown.trimmed().isEmpty()) {
            continue;
        }
        // A layout with one line is needed before glyphRuns returns anything; glyph index 0 in a
        // run marks a character no font could show.
        QTextLayout layout(shown, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            if (run.glyphIndexes().contains(0u)) {
                missing += shown;
            }
        }
    }
    return missing;
}

// Every text drawn under `view`, with the font it is drawn in; there is at least one.
void expectEveryCharacterHasAGlyph(const QWidget& view) {
    // Counts the widgets whose text was checked, so a view with no text fails at the end.
    int texts = 0;
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        QString text;
        // The first matching kind wins; LineLimitedLabel and ProblemListView are tried only after
        // the standard Qt widgets.
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = button->text();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            // A line edit's text and placeholder are checked together, as both can show.
            text = edit->text() + edit->placeholderText();
        } else if (const auto* lines = dynamic_cast<const LineLimitedLabel*>(widget)) {
            text = lines->text();
        } else if (const auto* problems = dynamic_cast<const ProblemListView*>(widget)) {
            // The bullet is added before the rows, so a list counts as a text even when it shows
            // no row.
            text = ProblemListView::bullet();
            for (const ProblemListView::ShownRow& row : problems->shownRows()) {
                text += row.text;
            }
        }
        // Hidden widgets are skipped, as their text is not drawn.
        if (text.isEmpty() || !widget->isVisible()) {
            continue;
        }
        ++texts;
        EXPECT_EQ(charactersWithoutGlyph(text, widget->font()), QString())
            << "no installed font shows these characters of \"" << text.toStdString() << "\"";
    }
    EXPECT_GT(texts, 0);
}

// A character no font shows is drawn as an empty box: every text of every view, the problem
// bullet "・" among them, has a font that shows it.
TEST_F(MainWindowTest, EveryCharacterTheViewsDrawHasAFontThatShowsIt) {
    accept("Roll-out", {.team = {{"Anna"}, {"Bert"}}});
    processEvents();
    expectEveryCharacterHasAGlyph(mainView());

    engine_->projectValidatingFailedEvent()->send(
        sharedResult({.currency = "USD instead of EUR",
                      .dialyWorkingHours = "7.5 instead of 8.0",
                      .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"},
                      .calendars = std::vector<std::string>{"2024-05-08 is a working day"},
                      .datePolicy = "Tasks on all days",
                      .linkType = "Simple list"}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    expectEveryCharacterHasAGlyph(*sheet());
    // The problems sheet must be closed before the saved file can bring up the result sheet.
    QTest::mouseClick(sheet()->findChild<QWidget*>("problemsCloseButton"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));

    mainView().outputPane()->savedOrbFile()->change(std::string("/home/anna/Plans/Plan.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    // The failure is shown over the result sheet, so the error card's texts are among the sheet's
    // children checked below.
    events_.failurePresentRequest()->sendOnMain("Failed to open Orbin app");
    ASSERT_TRUE(processEventsUntil(
        [&] { return sheet()->findChild<QWidget*>("errorCloseButton") != nullptr; }));
    processEvents();
    expectEveryCharacterHasAGlyph(*sheet());
}

// One instance per appearance of kAppearances, named after it.
INSTANTIATE_TEST_SUITE_P(Palettes, ReadableWindowTest, testing::ValuesIn(kAppearances),
                         [](const testing::TestParamInfo<Appearance>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
