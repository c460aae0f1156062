/*
 * Tests the output-profile pane on its own in a window: the Combine button and the content view
 * appear once a profile is accepted and vanish when the source projects are cleared. Pressing
 * Combine shows a progress overlay and then asks the stub save panel for a destination. The
 * fixture builds and attaches the window in SetUp, and combineUntilAsked drives the click and
 * waits for a new request. Each test answers that request through its completion with a path or
 * with nullopt for a cancel. It then checks the event log, the pane's remembered saved file, the
 * result sheet and any temporary packages left behind, while the gate and documents fakes hold or
 * fail saves.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/dispatch/Quiescence.h"
#include "support/FileTestHelpers.h"
#include "ui-app/CombineViewTest.h"
#include "ui-app/OutputProfileContentView.h"
#include "ui-app/OutputProfileView.h"
#include "ui-app/OutputView.h"
#include "ui-app/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;
using test_files::contentOf;
using test_files::sandbox;

// The output pane alone in a window that the holder of the main window knows.
class OutputProfileViewTest : public CombineViewTest {
protected:
    void SetUp() override {
        // The base fixture sets up first because the pane is built from its services() and fakes.
        CombineViewTest::SetUp();
        window_ = std::make_unique<QWidget>();
        pane_ = new OutputProfileView(services());
        auto* layout = new QVBoxLayout(window_.get());
        layout->addWidget(pane_);
        window_->resize(520, 600);
        // The window is shown so that the isVisible checks on the button and the content view
        // reflect real visibility.
        window_->show();
        // Attaching the window makes it the one that save requests carry, which the panel test
        // checks against window_.
        userInterface_.attach(window_.get());
    }

    void TearDown() override {
        // The window and the pane it owns go before the base fixture tears down the services the
        // pane was built from.
        window_.reset();
        CombineViewTest::TearDown();
    }

    QPushButton* combineButton() const { return pane_->findChild<QPushButton*>("combineButton"); }
    // This is the first dialog under the window, or null when no result sheet is open; tests use
    // it to tell a shown sheet from a closed one.
    QDialog* resultSheet() const { return window_->findChild<QDialog*>(); }

    // Presses "Combine" and waits for the save panel; null when it did not come.
    StubSavePanel::Request* combineUntilAsked() {
        waitUntilNoOverlay();
        // The request count is taken before the click, so only a request made by this press ends
        // the wait.
        const std::size_t asked = savePanel_.requests.size();
        QTest::mouseClick(combineButton(), Qt::LeftButton);
        // If no new request arrives while waiting, the result is null, and callers assert on it.
        if (!processEventsUntil([&] { return savePanel_.requests.size() > asked; })) {
            return nullptr;
        }
        return &savePanel_.requests.back();
    }

    std::unique_ptr<QWidget> window_;
    OutputProfileView* pane_ = nullptr;
};

TEST_F(OutputProfileViewTest, CombineAndTheContentComeWithTheProfileAndGoWithIt) {
    EXPECT_FALSE(combineButton()->isVisible());
    EXPECT_TRUE(descendants<OutputProfileContentView>(*pane_).empty());

    accept("a");
    EXPECT_TRUE(combineButton()->isVisible());
    EXPECT_EQ(combineButton()->text(), "Combine");
    ASSERT_EQ(descendants<OutputProfileContentView>(*pane_).size(), 1u);
    EXPECT_TRUE(descendants<OutputProfileContentView>(*pane_).front()->isVisible());

    engine_->clearSourceProjects();
    // Clearing the sources removes the profile; the extra pass after the button hides lets the
    // content view's removal finish before it is counted.
    ASSERT_TRUE(processEventsUntil([&] { return !combineButton()->isVisible(); }));
    processEvents();
    EXPECT_TRUE(descendants<OutputProfileContentView>(*pane_).empty());
}

TEST_F(OutputProfileViewTest, ThePanelOffersTheProfileNameOrProjectAndOnlyOrbFiles) {
    accept("a");
    struct Case {
        std::string name;
        std::string offered;
    };
    // Empty and whitespace-only names (spaces, a newline and a tab) are offered as "Project",
    // while a name with text keeps its surrounding spaces untrimmed.
    const std::vector<Case> cases = {
        {"Combined Project", "Combined Project"},
        {"", "Project"},
        {"   ", "Project"},
        {"\n\t", "Project"},
        {"  Plan  ", "  Plan  "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("\"" + row.name + "\"");
        engine_->output()->setProjectName(row.name);
        // The log is cleared for each row, so it holds only this combine's overlay being presented
        // and dismissed before the panel is asked.
        log_.entries.clear();
        StubSavePanel::Request* request = combineUntilAsked();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->window, window_.get());
        EXPECT_EQ(request->options,
                  (platform::qt::SavePanelOptions{.allowedFileTypes = {"orb"},
                                                  .allowsOtherFileTypes = false,
                                                  .nameFieldStringValue = row.offered}));
        EXPECT_EQ(log_.entries, (std::vector<std::string>{"present Combining ...", "dismiss"}));
        // A nullopt completion is a cancel, which leaves no sheet and no saved file.
        request->completion(std::nullopt);
    }
    processEvents();
    // After five cancels there is still one source project, and the last name set stays on the
    // output.
    EXPECT_EQ(engine_->source()->projects().size(), 1u);
    EXPECT_EQ(engine_->output()->projectName(), "  Plan  ");
    EXPECT_EQ(resultSheet(), nullptr);
    EXPECT_FALSE(pane_->savedOrbFile()->value());
    EXPECT_TRUE(temporaryPackages().empty()) << "a cancelled save takes its package with it";
}

// What the user sees of a save: a successful one shows its path and is remembered, its folder
// being where the next panel opens; a failed one says so, shows no sheet and is not remembered.
// The engine's tests cover what the save does to the files.
TEST_F(OutputProfileViewTest, ASavedPackageShowsItsPathAndOnlyASuccessfulSaveIsRemembered) {
    accept("a");
    engine_->output()->setProjectName("Plan");
    const fs::path first = sandbox() / "first";
    const fs::path second = sandbox() / "second";
    fs::create_directories(first);
    // A directory already sits at taken.orb, which makes the save to that destination fail.
    fs::create_directories(second / "taken.orb");
    struct Case {
        const char* name;
        fs::path destination;
        std::optional<fs::path> offeredFolder;
        bool saved;
    };
    // Trace of the offered folder: the first save has none, the failed save into second is offered
    // first, and the save after the failure is still offered first because a failure is not
    // remembered. Once a save succeeds into second, the next panel offers second.
    const std::vector<Case> cases = {
        {"the first save", first / "Plan.orb", std::nullopt, true},
        {"a failed save", second / "taken.orb", first, false},
        {"after the failure", second / "Plan.orb", first, true},
        {"after another folder", first / "Plan.orb", second, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        log_.entries.clear();
        StubSavePanel::Request* request = combineUntilAsked();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->options.nameFieldStringValue, "Plan");
        EXPECT_EQ(request->options.directory, row.offeredFolder);
        request->completion(row.destination);
        // The wait ends on either a saved value or a third log entry, which is present, dismiss
        // and then the failure.
        ASSERT_TRUE(processEventsUntil(
            [&] { return pane_->savedOrbFile()->isSome() || log_.entries.size() == 3; }));
        if (row.saved) {
            EXPECT_EQ(FakeDocuments::packagedName(row.destination), "Plan");
            EXPECT_EQ(pane_->savedOrbFile()->value(), row.destination.string());
            ASSERT_NE(resultSheet(), nullptr);
            ASSERT_EQ(descendants<OutputView>(*resultSheet()).size(), 1u);
            EXPECT_EQ(descendants<OutputView>(*resultSheet()).front()->urlString(),
                      row.destination.string());
            // Clearing isSome takes the sheet away, so the next row starts with no sheet; the
            // failure row relies on that.
            pane_->savedOrbFile()->setIsSome(false);
            processEvents();
        } else {
            EXPECT_EQ(log_.entries.back(), "failure Failed to save!");
            EXPECT_FALSE(pane_->savedOrbFile()->isSome());
            EXPECT_EQ(resultSheet(), nullptr);
        }
    }
    // A final cancel checks that no temporary package is left over from the earlier rows.
    StubSavePanel::Request* request = combineUntilAsked();
    ASSERT_NE(request, nullptr);
    request->completion(std::nullopt);
    processEvents();
    EXPECT_TRUE(temporaryPackages().empty());
}

// The copy runs on after the pane has gone; what it reports to is let go of once it is done.
TEST_F(OutputProfileViewTest, ASaveChosenJustBeforeThePaneClosesStillCompletes) {
    accept("a");
    engine_->output()->setProjectName("Plan");
    StubSavePanel::Request* request = combineUntilAsked();
    ASSERT_NE(request, nullptr);
    // A weak_ptr keeps the test from holding the state alive, so its expiry shows the finished
    // copy has let go of it.
    const std::weak_ptr<OutputProfileView::SavedOrbFile> state = pane_->savedOrbFile();
    const fs::path destination = sandbox() / "closing.orb";
    request->completion(destination);
    // The window and pane are destroyed right after a destination is chosen, while the copy is
    // still pending.
    window_.reset();
    ASSERT_TRUE(processEventsUntil([&] { return state.expired(); }));
    EXPECT_EQ(FakeDocuments::packagedName(destination), "Plan");
}

TEST_F(OutputProfileViewTest, AFailedCombineIsReportedAndOpensNoPanel) {
    accept("a");
    // With saving made to fail, the combine reports a failure after its overlay is dismissed, and
    // the save panel is never asked.
    documents_->failSaving();
    log_.entries.clear();
    QTest::mouseClick(combineButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return log_.entries.size() == 3; }));
    EXPECT_EQ(log_.entries, (std::vector<std::string>{"present Combining ...", "dismiss",
                                                      "failure Combining failed"}));
    EXPECT_TRUE(savePanel_.requests.empty());
}

// The combine is held after it has taken its snapshots.
TEST_F(OutputProfileViewTest, CombineIsIgnoredWhileOneRunsAndNoPanelOpensOnceTheProfileIsGone) {
    accept("a");
    // The next save is held at the gate, so the first combine is still running when the second
    // press arrives.
    gate_->holdNextSave();
    QTest::mouseClick(combineButton(), Qt::LeftButton);
    ASSERT_TRUE(gate_->waitUntilHeld());
    // This second press comes while the first combine is held and must not start another one.
    combineButton()->click();

    engine_->clearSourceProjects();
    ASSERT_TRUE(processEventsUntil([&] { return !engine_->output()->profile(); }));
    gate_->release();
    // The wait for the log is followed by a wait for quiescence so that background work finishes
    // before saves and packages are counted.
    ASSERT_TRUE(processEventsUntil([&] { return log_.entries.size() >= 3; }));
    ASSERT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    processEvents();

    EXPECT_EQ(documents_->saved().size(), 1u) << "one combine";
    // "present Loading ..." stays in the log because it was not cleared after accept; only one
    // "Combining" pair shows that the second press was ignored.
    EXPECT_EQ(log_.entries, (std::vector<std::string>{"present Loading ...", "dismiss",
                                                      "present Combining ...", "dismiss"}));
    EXPECT_TRUE(savePanel_.requests.empty());
    EXPECT_TRUE(temporaryPackages().empty()) << "with no one to ask, the package goes";
}

// "Close" has the focus when the sheet shows, so Return closes it.
TEST_F(OutputProfileViewTest, TheResultSheetShowsTheSavedPathAndReturnClosesIt) {
    accept("a");
    const fs::path destination = sandbox() / "Combined.orb";
    StubSavePanel::Request* request = combineUntilAsked();
    ASSERT_NE(request, nullptr);
    request->completion(destination);
    ASSERT_TRUE(processEventsUntil([&] { return resultSheet() != nullptr; }));
    QDialog* sheet = resultSheet();
    EXPECT_TRUE(sheet->isVisible());
    // The sheet is window-modal over the pane's window.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Focus is only checked once the sheet is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    EXPECT_EQ(QApplication::focusWidget(), sheet->findChild<QPushButton*>("resultCloseButton"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    processEvents();
    // Return pressed Close, not show-in-folder, so the workspace recorded no selection.
    EXPECT_TRUE(workspace_->selections.empty());
    EXPECT_EQ(resultSheet(), nullptr);
    EXPECT_FALSE(pane_->savedOrbFile()->isSome());
    // Closing clears isSome but keeps the saved path as its value.
    EXPECT_EQ(pane_->savedOrbFile()->value(), destination.string());
}

}  // namespace
