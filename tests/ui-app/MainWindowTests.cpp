/*
 * Runs the whole application window that MainWindowTest starts, checking pane geometry, the
 * window's keys, error dialogs, remembered frames and a full run from dropping files to a saved
 * package. It uses the fixture's engine, documents, workspace and save panel, whose requests the
 * test answers itself. Subclasses change the offscreen screen (1280 × 800 at a 1.5 scale, or at
 * 144 dpi) or install a larger application font in beforeLaunch. SetUp reads screens() and calls
 * beforeLaunch() before it creates the delegate, so these choices are in place when the window is
 * built. Dialogs, sheets and saved settings appear in later event-loop turns, so most checks wait
 * with processEventsUntil instead of testing right after the call.
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "support/FileTestHelpers.h"
#include "ui-app/AppDelegate.h"
#include "ui-app/CombineViewTest.h"
#include "ui-app/MainView.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/OutputView.h"
#include "ui-app/SourceProjectListView.h"
#include "ui-app/ViewTestSupport.h"
#include "ui-kit/LxDialog.h"

namespace {

namespace fs = std::filesystem;
using test_files::sandbox;

// These are the layout's fixed numbers: a 340-pixel source pane, a 520-pixel output pane and a
// 6-pixel gap. The minimum of 878 is 340 + 520 + 3 × 6, which leaves room for a margin of 6 on
// each side as well as the gap between the panes.
TEST_F(MainWindowTest, ThePanesSitSideBySideInAWindowGrownToHoldThem) {
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(mainView().sourcePane()->width(), 340);
    EXPECT_EQ(mainView().outputPane()->width(), 520);
    // geometry().right() is the last pixel inside the source pane, so one more is taken off. For
    // example, a pane spanning 6 to 345 and an output pane at x 352 gives 352 − 345 − 1 = 6.
    EXPECT_EQ(mainView().outputPane()->x() - mainView().sourcePane()->geometry().right() - 1, 6);
    EXPECT_GE(window().width(), 878);
    EXPECT_GE(window().height(), 480);
    const QPoint offCentre =
        window().frameGeometry().center() - window().screen()->availableGeometry().center();
    // Centred before it was shown, when the title bar's size was not known yet.
    EXPECT_LE(offCentre.manhattanLength(), 8);
    // The user-interface service given to the delegate must answer the window on screen as its
    // main window.
    EXPECT_EQ(userInterface_.mainWindow(), &window());
}

// Made wider, both panes grow, in the proportion they start with, so that long paths get room.
TEST_F(MainWindowTest, ThePanesShareExtraWidth) {
    // The window is resized well past its minimum, so there is extra width for the panes to share.
    window().resize(1400, 700);
    processEvents();
    const int source = mainView().sourcePane()->width();
    const int output = mainView().outputPane()->width();
    // The two panes plus three gaps of 6 (left margin, between the panes, right margin) use the
    // view's whole width.
    EXPECT_EQ(source + output + 3 * 6, mainView().width());
    // The ratio is checked to within 0.01. For example, with 1382 pixels to share, widths of 546
    // and 836 give 1.606 against 1.608 and pass.
    EXPECT_NEAR(source / 340.0, output / 520.0, 0.01);
    // Vertically only a top and a bottom margin of 6 are taken off.
    EXPECT_EQ(mainView().sourcePane()->height(), mainView().height() - 2 * 6);
}

// A 1280 × 800 screen at 150 % leaves 853 × 533 logical pixels, less the desktop's panels.
class SmallScreenMainWindowTest : public MainWindowTest {
protected:
    OffscreenScreen screen() const override {
        return {.width = 1280, .height = 800, .devicePixelRatio = 1.5};
    }
};

// The minimum must stay under 850 × 520, a little below the 853 × 533 logical pixels, which leaves
// room for the desktop's panels and the title bar.
TEST_F(SmallScreenMainWindowTest, TheWindowFitsTheScreen) {
    const QSize minimum = window().minimumSizeHint();
    EXPECT_LE(minimum.width(), 850);
    EXPECT_LE(minimum.height(), 520);
    // Only the client geometry is checked against the available area, not the frame around it.
    EXPECT_TRUE(window().screen()->availableGeometry().contains(window().geometry()))
        << "the window starts inside the screen";
    keepPicture(picture(), "main-window-small-screen");
}

// Each round sets the window up again, because the previous round's key left it hidden.
TEST_F(MainWindowTest, CtrlWAndCtrlQCloseTheWindow) {
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
        SCOPED_TRACE(key);
        delegate_->setupMainWindow();
        // The shortcut is sent only once the window is active, so the key lands in it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keyClick(&window(), key, Qt::ControlModifier);
        EXPECT_FALSE(window().isVisible());
    }
}

// A sheet keeps the keyboard, yet the window's keys still close the window, the sheet first.
TEST_F(MainWindowTest, CtrlWAndCtrlQCloseTheWindowAlsoFromASheet) {
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
        SCOPED_TRACE(key);
        delegate_->setupMainWindow();
        // Each round accepts a source under its own name, "w" or "q".
        accept(key == Qt::Key_W ? "w" : "q");
        // A validation failure with a currency mismatch brings up the problems sheet, which is
        // where the keys are then pressed.
        engine_->projectValidatingFailedEvent()->send(
            sharedResult({.currency = "USD instead of EUR"}));
        ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
        // A QPointer is used because the sheet may be deleted as it closes; a null pointer then
        // counts as closed in the check below.
        const QPointer<QDialog> problems = sheet();
        ASSERT_TRUE(QTest::qWaitForWindowActive(problems));
        // The key goes to whichever widget the sheet has focused, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
        processEvents();
        EXPECT_TRUE(problems.isNull() || !problems->isVisible());
        // Closing through the window's key must also clear the loading-problem state, not just
        // hide the sheet.
        EXPECT_FALSE(mainView().sourcePane()->projectLoadingProblemState()->isSome());
        EXPECT_FALSE(window().isVisible());
    }
}

// While content comes and goes the window keeps the size it has, and the panes' header bands
// their height: at 150 % the window fills most of a small screen, and a growing window would
// run off it.
TEST_F(SmallScreenMainWindowTest, ContentThatAppearsChangesNoSize) {
    // Pending layout work is settled first, so the frame taken is the one the window keeps.
    processEvents();
    const QRect frame = window().geometry();
    // Each pane's header band is found as the parent of its top button: Clear in the source pane,
    // Combine in the output pane.
    const auto headerHeights = [&] {
        std::vector<int> heights;
        for (const char* button : {"sourcesClearButton", "combineButton"}) {
            heights.push_back(mainView().findChild<QWidget*>(button)->parentWidget()->height());
        }
        return heights;
    };
    const std::vector<int> before = headerHeights();
    combinetest::SourceSettings settings;
    // A very long name and a short one are given to both sources, to bring in the widest content
    // this test adds.
    settings.team = {{"Maximilian Alexander von Hohenzollern-Sigmaringen"}, {"Anna"}};
    accept("a", settings);
    accept("b", settings);
    processEvents();
    EXPECT_EQ(window().geometry(), frame);
    EXPECT_EQ(headerHeights(), before);
    EXPECT_TRUE(window().screen()->availableGeometry().contains(window().geometry()));
}

// 150 % set as the fonts' resolution (144 dpi) rather than as a scale: the window's texts are
// half as large again in its pixels.
class LargeDpiMainWindowTest : public SmallScreenMainWindowTest {
protected:
    OffscreenScreen screen() const override {
        return {.width = 1280, .height = 800, .logicalDpi = 144};
    }
};

TEST_F(LargeDpiMainWindowTest, ContentThatAppearsChangesNoSize) {
    processEvents();
    const QRect frame = window().geometry();
    accept("a", {.team = {{"Anna"}}});
    processEvents();
    EXPECT_EQ(window().geometry(), frame);
    // On failure, the message reports the window's position, size and minimum size hint.
    EXPECT_TRUE(window().screen()->availableGeometry().contains(window().geometry()))
        << window().geometry().x() << "," << window().geometry().y() << " "
        << window().geometry().width() << "x" << window().geometry().height() << " min "
        << window().minimumSizeHint().width() << "x" << window().minimumSizeHint().height();
}

// A desktop set to a larger font: 14 points.
class LargeFontMainWindowTest : public MainWindowTest {
protected:
    void beforeLaunch() override { font_.emplace(14); }

    // The application is torn down before the font is restored, so no widget is laid out again at
    // the old font while the window still exists.
    void TearDown() override {
        MainWindowTest::TearDown();
        font_.reset();
    }

    std::optional<ScopedApplicationFont> font_;
};

// At its smallest the window still shows every text whole: no pane is narrower than what it
// holds needs, so nothing runs under the scroll bar or past a pane's edge.
TEST_F(LargeFontMainWindowTest, NothingIsClippedAtTheSmallestWindow) {
    combinetest::SourceSettings settings;
    settings.team = {{"Anna"}, {"Bert"}};
    accept("Roll-out", settings);
    // The assertion below confirms that the window really takes its minimum size hint, rather than
    // being held larger.
    window().resize(window().minimumSizeHint());
    processEvents();
    ASSERT_EQ(window().size(), window().minimumSizeHint());

    const auto* content = mainView().findChild<QScrollArea*>("profileContent");
    ASSERT_NE(content, nullptr);
    const QWidget* viewport = content->viewport();
    // The viewport's own rectangle is used because each text's box is mapped into viewport
    // coordinates below.
    const QRect shown = viewport->rect();
    int checked = 0;
    // Only visible widgets that draw text are checked: labels, buttons and line edits.
    for (const QWidget* widget : content->widget()->findChildren<QWidget*>()) {
        const bool text = qobject_cast<const QLabel*>(widget) != nullptr ||
                          qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                          qobject_cast<const QLineEdit*>(widget) != nullptr;
        if (!text || !widget->isVisible()) {
            continue;
        }
        ++checked;
        const QRect box(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        SCOPED_TRACE(widget->objectName().toStdString() + " " + widget->metaObject()->className());
        EXPECT_GE(box.left(), shown.left());
        EXPECT_LE(box.right(), shown.right()) << "runs past the visible area";
        // A widget narrower than its own minimum size hint would cut its text even when it lies
        // inside the viewport.
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << "squeezed";
    }
    // At least eleven checked widgets are required, so a search that found almost nothing cannot
    // pass.
    EXPECT_GT(checked, 10);
    // A content minimum that fits the viewport means no text needs horizontal scrolling to be
    // reached.
    EXPECT_LE(content->widget()->minimumSizeHint().width(), viewport->width());
    keepPicture(picture(), "main-window-14pt");
}

// "Open in Orbin" fails while the result sheet is up: the error lies over that sheet, where it
// can be read and closed, by its button, Escape or Return, leaving the sheet as it was.
TEST_F(MainWindowTest, AnErrorRaisedUnderASheetShowsOverThatSheet) {
    accept("a");
    engine_->projectValidatingFailedEvent()->send(sharedResult({.currency = "USD instead of EUR"}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    QDialog* const problems = sheet();

    // The visible error label is searched for only among the problems sheet's children, so an
    // error shown in the main view does not count.
    const auto shownMessage = [&]() -> QLabel* {
        for (QLabel* label : problems->findChildren<QLabel*>("errorMessage")) {
            if (label->isVisible()) {
                return label;
            }
        }
        return nullptr;
    };
    // Each round raises the same failure, checks where it is shown, closes it with the given
    // action, and checks that only the error went away.
    const auto closeWith = [&](const std::function<void(QDialog&)>& close) {
        events_.failurePresentRequest()->sendOnMain(
            "Please install Orbin to open the project file");
        ASSERT_TRUE(processEventsUntil([&] { return shownMessage() != nullptr; }));
        // The main view's own dialog host stays idle, because the error goes to the single host
        // inside the sheet.
        EXPECT_FALSE(mainView().dialogHost()->isPresented()) << "not under the sheet";
        EXPECT_EQ(shownMessage()->text(), "Please install Orbin to open the project file");
        // The sheet has no QDialog children: the error is drawn inside the sheet's host and is not
        // a dialog of its own.
        EXPECT_TRUE(problems->findChildren<QDialog*>().isEmpty())
            << "the card of the window, not a window of its own";
        ASSERT_EQ(descendants<LxDialogHost>(*problems).size(), 1u);
        EXPECT_TRUE(descendants<LxDialogHost>(*problems).front()->isPresented());
        keepPicture(picture(), "main-window-error-over-sheet");

        close(*problems);
        ASSERT_TRUE(processEventsUntil([&] { return shownMessage() == nullptr; }));
        EXPECT_FALSE(mainView().errorMessage()->isSome());
        // The sheet that was there before the error must still be the visible sheet.
        EXPECT_EQ(sheet(), problems);
        EXPECT_TRUE(problems->isVisible());
    };
    // Three rounds are run on the same sheet: a mouse click on the close button, then Escape, then
    // Return.
    closeWith([](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QWidget*>("errorCloseButton"), Qt::LeftButton);
    });
    closeWith([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    closeWith([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
}

TEST_F(MainWindowTest, TheErrorDialogInTheWindowClosesOnEscapeAndReturn) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        // sendOnMain posts the failure, and the wait for "A" covers the event-loop turn before it
        // appears.
        events_.failurePresentRequest()->sendOnMain("A");
        ASSERT_TRUE(processEventsUntil([&] { return shownError() == "A"; }));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        // The key is sent to the window as a whole; the dialog host must still close on it.
        QTest::keyClick(&window(), key);
        ASSERT_TRUE(processEventsUntil([&] { return !mainView().dialogHost()->isPresented(); }));
        // Closing the dialog also clears the error state, not only the dialog.
        EXPECT_FALSE(mainView().errorMessage()->isSome());
    }
}

TEST_F(MainWindowTest, TheFrameIsRememberedWhenTheWindowCloses) {
    // Closing the window is enough for the next window that is set up to come back at the same
    // geometry.
    const QRect frame(130, 90, 1000, 620);
    window().setGeometry(frame);
    window().close();

    delegate_->setupMainWindow();
    EXPECT_EQ(window().geometry(), frame);
}

// The frame is written in the background once moves and resizes have paused; a window set up
// afterwards reads it back.
TEST_F(MainWindowTest, TheFrameIsRememberedOnceMovesPause) {
    const QRect frame(140, 100, 1010, 630);
    window().setGeometry(frame);
    // The moved window's saveGeometry bytes are exactly what the settings must end up holding once
    // the background write has run.
    const QByteArray moved = window().saveGeometry();
    ASSERT_TRUE(processEventsUntil([&] {
        // A fresh QSettings is opened on each poll to read the stored value as it stands now, in
        // the config folder that SetUp placed in the sandbox.
        return QSettings("Orbin Combine", "Orbin Combine")
                   .value("WindowFrames/Orbin Combine")
                   .toByteArray() == moved;
    }));

    // A window set up afterwards must read the stored frame back.
    delegate_->setupMainWindow();
    EXPECT_EQ(window().geometry(), frame);
}

TEST_F(MainWindowTest, TheErrorDialogShowsTheLastTextUntilClosed) {
    events_.failurePresentRequest()->sendOnMain("A");
    events_.failurePresentRequest()->sendOnMain("B");
    EXPECT_FALSE(mainView().dialogHost()->isPresented()) << "shown in a later main-queue turn";
    // Only the later text, "B", is shown; the first one never appears on its own.
    ASSERT_TRUE(processEventsUntil([&] { return shownError() == "B"; }));
    // While the error is up, the source pane is disabled.
    EXPECT_FALSE(mainView().sourcePane()->isEnabled());
    keepPicture(picture(), "main-window-error");

    QTest::mouseClick(mainView().dialogHost()->findChild<QWidget*>("errorCloseButton"),
                      Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !mainView().dialogHost()->isPresented(); }));
    EXPECT_TRUE(mainView().sourcePane()->isEnabled());
    EXPECT_TRUE(mainView().outputPane()->isEnabled());
    // Closing the dialog hides it but leaves the last message in errorMessage.
    EXPECT_EQ(mainView().errorMessage()->value(), "B");

    // A new failure after the close shows the dialog again, with its own text.
    events_.failurePresentRequest()->sendOnMain("C");
    ASSERT_TRUE(processEventsUntil([&] { return shownError() == "C"; }));
}

// Packages made in the test are dropped on the window, renamed, combined and saved; the saved
// package is what the combine made of both.
TEST_F(MainWindowTest, FromTheDropToTheSavedPackage) {
    const combinetest::SourceSettings settings{.team = {{"Anna"}}, .depth = 2};
    // The two extensions differ in case, so both a lower-case .orb and an upper-case .ORBX must be
    // taken.
    for (const char* name : {"a.orb", "b.ORBX"}) {
        const fs::path package = test_files::put(sandbox() / name);
        // Each package file is registered with the documents, together with a maker that builds
        // its project from the settings.
        documents_->add(package, [settings] { return combinetest::makeProject(settings); });
    }
    keepPicture(picture(), "main-window-empty");

    for (const char* name : {"a.orb", "b.ORBX"}) {
        SCOPED_TRACE(name);
        // The row count is taken before each drop, so the wait below needs exactly one new row.
        const std::size_t listed = engine_->source()->projects().size();
        waitUntilNoOverlay();
        // The first member of the pair dropFiles returns must be true for the drop to count.
        EXPECT_TRUE(
            dropFiles(*mainView().sourcePane(),
                      {QUrl::fromLocalFile(QString::fromStdString((sandbox() / name).string()))})
                .first);
        ASSERT_TRUE(processEventsUntil([&] {
            return mainView().findChildren<QWidget*>("sourceProjectRow").size() ==
                   static_cast<qsizetype>(listed + 1);
        }));
    }
    waitUntilNoOverlay();
    keepPicture(picture(), "main-window-sources");

    auto* nameEdit = mainView().findChild<QLineEdit*>("projectNameEdit");
    ASSERT_NE(nameEdit, nullptr);
    // Selecting all and then typing replaces the old name; the output's name follows the keys
    // typed.
    nameEdit->setFocus();
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, "Merged");
    EXPECT_EQ(engine_->output()->projectName(), "Merged");

    QTest::mouseClick(mainView().findChild<QPushButton*>("combineButton"), Qt::LeftButton);
    // The save request is recorded and not answered until completion is called below.
    ASSERT_TRUE(processEventsUntil([&] { return savePanel_.requests.size() == 1; }));
    EXPECT_EQ(savePanel_.requests.front().window, &window());
    // The panel allows only .orb files, refuses other types, and fills the name field with the
    // name typed above.
    EXPECT_EQ(savePanel_.requests.front().options,
              (platform::qt::SavePanelOptions{.allowedFileTypes = {"orb"},
                                              .allowsOtherFileTypes = false,
                                              .nameFieldStringValue = "Merged"}));
    const fs::path destination = sandbox() / "out" / "result.orb";
    fs::create_directories(destination.parent_path());
    // Completing with a path stands for the user choosing that path; its folder is created first.
    savePanel_.requests.front().completion(destination);

    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    ASSERT_EQ(descendants<OutputView>(*sheet()).size(), 1u);
    EXPECT_EQ(descendants<OutputView>(*sheet()).front()->urlString(), destination.string());
    // The saved package carries the name typed into the name field.
    EXPECT_EQ(FakeDocuments::packagedName(destination), "Merged");
    ASSERT_EQ(documents_->saved().size(), 1u);
    const auto& combined = *documents_->saved().front();
    EXPECT_EQ(combined.name(), "Merged");
    // Per source its group task and its two tasks.
    EXPECT_EQ(combined.taskCount(), 2 * 3);
    waitUntilNoOverlay();
    keepPicture(picture(), "main-window-result");

    // Marking the main edition as installed lets the open button look it up and open the saved
    // file.
    workspace_->installed = {kMainEditionAppId};
    QTest::mouseClick(sheet()->findChild<QPushButton*>("openInOrbinButton"), Qt::LeftButton);
    EXPECT_EQ(workspace_->lookups, std::vector<std::string>{kMainEditionAppId});
    ASSERT_EQ(workspace_->openings.size(), 1u);
    EXPECT_EQ(workspace_->openings.front().urls,
              std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(destination.string()))});
    QTest::mouseClick(sheet()->findChild<QPushButton*>("resultCloseButton"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));
    // Closing the result sheet leaves neither an overlay nor a presented dialog behind.
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(mainView().dialogHost()->isPresented());
}

TEST_F(MainWindowTest, TheProblemsSheetRendersOverTheWindow) {
    accept("a");
    // This failure carries both a currency problem and a resource problem.
    engine_->projectValidatingFailedEvent()->send(
        sharedResult({.currency = "USD instead of EUR",
                      .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"}}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    const QImage image = picture();
    // The composed picture keeps the window's size, with the sheet drawn inside it.
    EXPECT_EQ(image.size(), window().size());
    keepPicture(image, "main-window-problems");
}

}  // namespace
