#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "ui-app/AppServices.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/OutputProfileView.h"

namespace {

namespace fs = std::filesystem;

// The window driven by the keyboard alone, with real key events.
using KeyboardTest = MainWindowTest;

QWidget* focused() {
    return QApplication::focusWidget();
}

std::string focusedName() {
    return focused() != nullptr ? focused()->objectName().toStdString() : "nothing";
}

// Tab goes through the window in the order it is drawn, left pane before right, top to bottom,
// from the first control drawn on: "Clear" comes first also when it appeared after the window
// opened. Of the layout options, the chosen one is the stop, as in every group of radio buttons.
TEST_F(KeyboardTest, TabFollowsTheDrawnOrderAndStopsAtTheChosenLayout) {
    accept("a");
    ASSERT_EQ(engine_->output()->sourceProjectLayoutOption(),
              CombineOutput::SourceProjectLayoutOption::group);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    std::vector<std::string> stops;
    for (int press = 0; press < 7; ++press) {
        QTest::keyClick(focused() != nullptr ? focused() : &window(), Qt::Key_Tab);
        stops.push_back(focusedName());
    }
    EXPECT_EQ(stops,
              (std::vector<std::string>{"sourcesClearButton", "sourceProjectList", "combineButton",
                                        "profileContent", "layoutOptionGroup", "projectNameEdit",
                                        "sourcesClearButton"}));
}

// Return and Enter press a focused button, as Space does.
TEST_F(KeyboardTest, ReturnAndEnterPressTheFocusedClearAndCombine) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        accept("a");
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        auto* clear = mainView().findChild<QPushButton*>("sourcesClearButton");
        clear->setFocus(Qt::TabFocusReason);
        QTest::keyClick(clear, key);
        EXPECT_TRUE(engine_->source()->projects().empty()) << "Clear was not pressed";

        accept("b");
        auto* combine = mainView().findChild<QPushButton*>("combineButton");
        combine->setFocus(Qt::TabFocusReason);
        const std::size_t asked = savePanel_.requests.size();
        QTest::keyClick(combine, key);
        ASSERT_TRUE(processEventsUntil([&] { return savePanel_.requests.size() > asked; }))
            << "Combine was not pressed";
        savePanel_.requests.back().completion(std::nullopt);
        waitUntilNoOverlay();
        engine_->clearSourceProjects();
        processEvents();
    }
}

// End and Home scroll a focused pane to its end and back.
TEST_F(KeyboardTest, EndAndHomeScrollTheFocusedOutputPane) {
    combinetest::SourceSettings settings;
    for (int member = 0; member < 40; ++member) {
        settings.team.push_back({"Member " + std::to_string(member)});
    }
    accept("a", settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* content = mainView().findChild<QScrollArea*>("profileContent");
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return content->verticalScrollBar()->maximum() > 0; }));
    content->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = content->verticalScrollBar();

    QTest::keyClick(content, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(content, Qt::Key_Home);
    EXPECT_EQ(bar->value(), bar->minimum());
}

// An error over the result sheet takes the keyboard; once it is closed, the sheet's focused
// button has it back, and Space presses it.
TEST_F(KeyboardTest, AfterAnErrorOverASheetTheSheetsButtonHasTheFocusAgain) {
    accept("a");
    mainView().outputPane()->savedOrbFile()->change(std::string("/home/anna/Plans/Plan.orb"));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    QDialog* const result = sheet();
    ASSERT_TRUE(QTest::qWaitForWindowActive(result));
    ASSERT_TRUE(processEventsUntil([&] { return focusedName() == "resultCloseButton"; }))
        << focusedName();

    events_.failurePresentRequest()->sendOnMain("Failed to open Orbin app");
    ASSERT_TRUE(processEventsUntil([&] {
        return focusedName() == "errorCloseButton" && focused()->isVisible();
    })) << focusedName();
    QTest::keyClick(focused(), Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !mainView().errorMessage()->isSome(); }));
    processEvents();
    EXPECT_EQ(focusedName(), "resultCloseButton");

    QTest::keyClick(focused(), Qt::Key_Space);
    EXPECT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));
}

// The window with the application's own save panel: Qt's file dialog.
class FileDialogKeyboardTest : public KeyboardTest {
protected:
    platform::qt::SavePanel savePanel() override { return platform::qt::fileDialogSavePanel(); }
};

// The window's own keys work while the save panel is up, as in every sheet: the panel closes,
// then the window.
TEST_F(FileDialogKeyboardTest, CtrlWAndCtrlQCloseTheWindowAlsoFromTheSavePanel) {
    for (const Qt::Key key : {Qt::Key_W, Qt::Key_Q}) {
        SCOPED_TRACE(key);
        delegate_->setupMainWindow();
        accept(key == Qt::Key_W ? "w" : "q");
        QFileDialog* panel = combineUntilAsked();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        QTest::keyClick(focused(), key, Qt::ControlModifier);
        processEvents();
        EXPECT_TRUE(window().findChild<QFileDialog*>() == nullptr ||
                    !window().findChild<QFileDialog*>()->isVisible());
        EXPECT_FALSE(window().isVisible());
    }
}

// A save that failed leaves the panel where it opened before; one that succeeded has it open
// in its folder the next time.
TEST_F(FileDialogKeyboardTest, ThePanelOpensWhereTheLastSuccessfulSaveWent) {
    const fs::path failed = test_files::sandbox() / "failed";
    const fs::path saved = test_files::sandbox() / "saved";
    fs::create_directories(failed);
    fs::create_directories(saved);
    accept("a");

    QFileDialog* panel = combineUntilAsked();
    ASSERT_NE(panel, nullptr);
    const QString firstFolder = panel->directory().absolutePath();
    for (const fs::path& package : temporaryPackages()) {
        std::string bytes = test_files::contentOf(package);
        bytes.at(30 + 11) ^= 0x55;  // the first byte of the entry's data: the copy fails its check
        test_files::put(package, bytes);
    }
    panel->selectFile(QString::fromStdString((failed / "Plan.orb").string()));
    static_cast<QDialog*>(panel)->accept();
    ASSERT_TRUE(processEventsUntil([&] { return mainView().errorMessage()->isSome(); }));
    EXPECT_EQ(mainView().errorMessage()->value(), "Failed to save!");
    mainView().errorMessage()->setIsSome(false);

    panel = combineUntilAsked();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->directory().absolutePath(), firstFolder) << "opened where a save failed";
    panel->selectFile(QString::fromStdString((saved / "Plan.orb").string()));
    static_cast<QDialog*>(panel)->accept();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    sheet()->reject();
    ASSERT_TRUE(processEventsUntil([&] { return sheet() == nullptr; }));

    panel = combineUntilAsked();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->directory().absolutePath(), QString::fromStdString(saved.string()));
    panel->reject();
}

}  // namespace
