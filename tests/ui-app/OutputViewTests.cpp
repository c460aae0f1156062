/*
 * Tests OutputView, the content of the result sheet, against a fake workspace and an event log
 * that records failure texts. The open button looks up the main edition before the other edition
 * and reports a missing app or a failed launch at once. Show-in-folder asks the workspace on every
 * press, only Close calls the close callback, and Return or Enter presses the focused button. A
 * long path wraps within the fixed size of the sheet. A parameterised suite shows the sheet over
 * the main window at larger desktop fonts and checks that it stays on screen with the whole path
 * above the buttons.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/manager/AppEvents.h"
#include "support/QtApplicationTest.h"
#include "ui-app/AppTestSupport.h"
#include "ui-app/LargeFontWindowTest.h"
#include "ui-app/LineLimitedLabel.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/OutputView.h"
#include "ui-app/ViewTestSupport.h"

namespace {

const std::string kSaved = "/home/anna/Plans/Combined Project.orb";

// The result sheet's content over a fake workspace; the failure texts and closes are recorded.
class OutputViewTest : public QtApplicationTest {
protected:
    void SetUp() override {
        QtApplicationTest::SetUp();
        // The close callback only counts calls, so tests can tell which presses closed the sheet.
        view_ = std::make_unique<OutputView>(kSaved, workspace_, events_, [this] { ++closes_; });
        view_->show();
    }

    void TearDown() override {
        view_.reset();
        QtApplicationTest::TearDown();
    }

    void click(const char* button) {
        auto* found = view_->findChild<QPushButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    const AppEvents events_;
    const std::shared_ptr<FakeWorkspace> workspace_ = std::make_shared<FakeWorkspace>();
    // log_ is declared after events_ because members initialise in declaration order and the log
    // is built from those events.
    EventLog log_{events_};
    std::unique_ptr<OutputView> view_;
    int closes_ = 0;
};

TEST_F(OutputViewTest, OpenInOrbinLooksForTheMainEditionFirst) {
    struct Case {
        const char* name;
        std::set<std::string> installed;
        bool launches;
        std::vector<std::string> lookups;
        std::optional<std::string> opened;
        std::vector<std::string> failures;
    };
    // Trace: with both editions installed, only the main one is looked up and opened. With only
    // the other edition, both are looked up and the other one opens. With neither installed, both
    // are looked up, nothing opens and an install message is sent. When the main edition fails to
    // launch, it is still the one opened, and a failure follows.
    const std::vector<Case> cases = {
        {"both editions",
         {kMainEditionAppId, kOtherEditionAppId},
         true,
         {kMainEditionAppId},
         kMainEditionAppId,
         {}},
        {"the other edition only",
         {kOtherEditionAppId},
         true,
         {kMainEditionAppId, kOtherEditionAppId},
         kOtherEditionAppId,
         {}},
        {"neither",
         {},
         true,
         {kMainEditionAppId, kOtherEditionAppId},
         std::nullopt,
         {"failure Please install Orbin to open the project file"}},
        {"the main edition does not start",
         {kMainEditionAppId},
         false,
         {kMainEditionAppId},
         kMainEditionAppId,
         {"failure Failed to open Orbin app"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        *workspace_ = FakeWorkspace();
        workspace_->installed = row.installed;
        workspace_->launches = row.launches;
        log_.entries.clear();

        click("openInOrbinButton");

        EXPECT_EQ(workspace_->lookups, row.lookups);
        // The failures are checked straight after the click, with no event processing, so they
        // must be sent synchronously.
        EXPECT_EQ(log_.entries, row.failures) << "sent at once";
        if (!row.opened) {
            EXPECT_TRUE(workspace_->openings.empty());
            continue;
        }
        ASSERT_EQ(workspace_->openings.size(), 1u);
        const FakeWorkspace::Opening& opening = workspace_->openings.front();
        EXPECT_EQ(opening.urls,
                  std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(kSaved))});
        // The opening goes to the location of the edition that was chosen, and carries the saved
        // file as a local-file URL.
        EXPECT_EQ(opening.application, FakeWorkspace::locationOf(*row.opened));
        EXPECT_EQ(opening.options, 0x10000u);
        EXPECT_TRUE(opening.configuration.isEmpty());
    }
    // None of the open outcomes closes or hides the sheet.
    EXPECT_EQ(closes_, 0);
    EXPECT_TRUE(view_->isVisible());
}

TEST_F(OutputViewTest, OnlyCloseClosesAndShowInFolderAsksEachTime) {
    click("revealInFinderButton");
    click("revealInFinderButton");
    // Each press adds its own selection of the saved path, with an empty second string.
    EXPECT_EQ(workspace_->selections,
              (std::vector<std::pair<std::string, std::string>>{{kSaved, ""}, {kSaved, ""}}));
    EXPECT_EQ(closes_, 0);

    click("resultCloseButton");
    EXPECT_EQ(closes_, 1);
    // Closing sends no failure event.
    EXPECT_TRUE(log_.entries.empty());
}

// Return and the keypad's Enter press whichever button has the focus; "Close" has it first.
TEST_F(OutputViewTest, ReturnAndEnterPressTheFocusedButton) {
    // The window must be active before the initial focus on Close is checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    EXPECT_EQ(QApplication::focusWidget(), view_->findChild<QPushButton*>("resultCloseButton"));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        *workspace_ = FakeWorkspace();
        // The main edition is installed so the open button yields exactly one opening.
        workspace_->installed = {kMainEditionAppId};
        closes_ = 0;
        // Each button is focused in turn and sent the key, so one selection, one opening and one
        // close show that the key pressed only the focused button.
        for (const char* name :
             {"revealInFinderButton", "openInOrbinButton", "resultCloseButton"}) {
            auto* button = view_->findChild<QPushButton*>(name);
            button->setFocus();
            QTest::keyClick(button, key);
        }
        EXPECT_EQ(workspace_->selections.size(), 1u);
        EXPECT_EQ(workspace_->openings.size(), 1u);
        EXPECT_EQ(closes_, 1);
    }
}

// Nothing the user can see happens when the file cannot be shown: the error dialog says so,
// whether the workspace knows at once or only later.
TEST_F(OutputViewTest, ShowInFolderReportsAFileThatCouldNotBeShown) {
    auto* button = view_->findChild<QPushButton*>("revealInFinderButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Show in Folder");
    const std::vector<std::string> failure = {
        "failure Failed to show the project file in its folder"};

    // When the workspace refuses the selection outright, the failure is sent during the click.
    workspace_->selects = false;
    click("revealInFinderButton");
    EXPECT_EQ(log_.entries, failure);

    log_.entries.clear();
    // When the workspace accepts the selection, a failure it reports later through its stored
    // callback produces the same message.
    workspace_->selects = true;
    click("revealInFinderButton");
    EXPECT_TRUE(log_.entries.empty()) << "nothing known yet";
    ASSERT_TRUE(workspace_->lastSelectFailure);
    workspace_->lastSelectFailure();
    EXPECT_EQ(log_.entries, failure);
    EXPECT_EQ(closes_, 0);
}

TEST_F(OutputViewTest, ALongPathWrapsInsideTheFixedSize) {
    const std::string longPath =
        "/home/anna/" + std::string(30, 'x') + "/" + std::string(120, 'y') + "/Combined.orb";
    OutputView view(longPath, workspace_, events_, [] {});
    view.show();
    processEvents();

    // The sheet keeps a fixed 460 by 150 size whatever the path length.
    EXPECT_EQ(view.size(), QSize(460, 150));
    const auto* path = view.findChild<LineLimitedLabel*>("savedFilePath");
    ASSERT_NE(path, nullptr);
    const QStringList lines = path->shownLines();
    EXPECT_GE(lines.size(), 2);
    // Joining the shown lines gives back the full path, so wrapping split it without dropping
    // characters.
    EXPECT_EQ(lines.join(""), QString::fromStdString(longPath)) << "wrapped, never cut";
    renderAndKeep(view, "result-sheet");
}

// The result sheet over the window at a desktop font larger than the default, with a saved path
// of 170 characters.
class LargeFontResultSheetTest : public LargeFontWindowTest {};

// The sheet grows with its text, within the screen: the whole path shows, and its text ends
// above the buttons.
TEST_P(LargeFontResultSheetTest, TheSheetGrowsUntilTheWholePathShowsAboveTheButtons) {
    const std::string longPath = "/home/anna/" + std::string(30, 'x') + "/" +
                                 std::string(110, 'y') + "/Combined Project 2026.orb";
    ASSERT_GE(longPath.size(), 170u);
    accept("a");
    // Setting the pane's saved file directly brings up the sheet without running a combine.
    mainView().outputPane()->savedOrbFile()->change(longPath);
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    QDialog& result = *sheet();

    // The whole frame of the sheet, border included, must lie inside the screen's available area.
    EXPECT_TRUE(window().screen()->availableGeometry().contains(result.frameGeometry()));
    const auto* path = result.findChild<LineLimitedLabel*>("savedFilePath");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->shownLines().join(""), QString::fromStdString(longPath)) << "cut";
    // heightForWidth gives the height the full text needs at the label's current width, so this
    // rectangle is where the wrapped text ends.
    const QRect text(path->mapTo(&result, QPoint(0, 0)),
                     QSize(path->width(), path->heightForWidth(path->width())));
    EXPECT_GE(path->height(), path->heightForWidth(path->width())) << "the label is cut";
    for (const char* name : {"revealInFinderButton", "openInOrbinButton", "resultCloseButton"}) {
        const auto* button = result.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        const QRect buttonArea(button->mapTo(&result, QPoint(0, 0)), button->size());
        // The text's bottom edge must be above the top of every button, so no button covers the
        // path.
        EXPECT_LT(text.bottom(), buttonArea.top()) << name;
    }
    keepPicture(result.grab().toImage(), "result-sheet-" + std::to_string(GetParam()) + "pt");
}

// The suite runs at 12 and 14 points, and each run is named by its size, for example "12pt".
INSTANTIATE_TEST_SUITE_P(Points, LargeFontResultSheetTest, testing::Values(12, 14),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "pt";
                         });

}  // namespace
