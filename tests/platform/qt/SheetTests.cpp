/*
 * Tests platform::qt::sheet, which ties a window-modal dialog on a host widget to a bool Binding.
 * When the binding turns true, a builder makes the content and the sheet shows it. When it turns
 * false, the sheet closes, and any way of closing the sheet writes false. Problem is a small
 * observable model whose shown flag serves as that binding. The fixture installs a sheet on a
 * window in SetUp, counts its builds and keeps the Dismiss each build is given.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/Binding.h"
#include "platform/qt/Sheet.h"
#include "platform/reactive/ObservableObject.h"
#include "support/QtApplicationTest.h"

namespace {

// A problem's text and whether a sheet shows it, as a view model keeps them: the text is set
// first, then the flag; the flag written false keeps the text.
class Problem final : public platform::reactive::ObservableObject {
public:
    const std::optional<std::string>& value() const { return text_; }
    bool isSome() const { return shown_.get(); }
    void setIsSome(bool isSome) { shown_.set(isSome); }

    // The text must be in place before the flag turns true, because the builder reads value()
    // while the sheet is being built.
    void change(std::string text) {
        text_ = std::move(text);
        shown_.set(true);
    }

    // The getter and setter lambdas each hold a copy of the shared_ptr, so the binding keeps the
    // problem alive. The publisher reports each change of the flag.
    static platform::qt::Binding<bool> shownBinding(const std::shared_ptr<Problem>& problem) {
        return {[problem] { return problem->isSome(); },
                [problem](bool isSome) { problem->setIsSome(isSome); },
                problem->shown_.publisher()};
    }

private:
    std::optional<std::string> text_;
    // Registered with the owning object, starting false, so no sheet shows until change is called.
    platform::reactive::Published<bool> shown_{*this, false};
};

// A window with a sheet that shows the state's text, counting how often it is built.
class SheetTest : public QtApplicationTest {
protected:
    void SetUp() override {
        QtApplicationTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(400, 300);
        window_->show();
        // The builder dereferences the text without checking, which relies on change having set it
        // before the flag.
        platform::qt::sheet(window_.get(), Problem::shownBinding(state_),
                            [this](const platform::qt::Dismiss& dismiss) {
                                ++builds_;
                                dismiss_ = dismiss;
                                return new QLabel(QString::fromStdString(*state_->value()));
                            });
    }

    void TearDown() override {
        window_.reset();
        processEvents();
        QtApplicationTest::TearDown();
    }

    // The first QDialog child of the window, or null when no sheet is up.
    QDialog* sheet() const { return window_->findChild<QDialog*>(); }
    QString shownText() const {
        const QLabel* label = sheet() != nullptr ? sheet()->findChild<QLabel*>() : nullptr;
        return label != nullptr ? label->text() : QString();
    }

    // Declared before window_, so the state outlives the window and the sheet bound to it.
    const std::shared_ptr<Problem> state_ = std::make_shared<Problem>();
    std::unique_ptr<QWidget> window_;
    int builds_ = 0;
    platform::qt::Dismiss dismiss_;
};

TEST_F(SheetTest, TheSheetIsBuiltWhenShownWithTheValueOfThatMoment) {
    EXPECT_EQ(builds_, 0);
    EXPECT_EQ(sheet(), nullptr);

    state_->change("three problems");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(shownText(), "three problems");

    // True again while up: the same sheet stays, built once.
    state_->change("four problems");
    EXPECT_EQ(builds_, 1);
    EXPECT_EQ(shownText(), "three problems");

    // Dismiss writes false and closes the sheet, but leaves the last text in place.
    dismiss_();
    processEvents();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(state_->isSome());
    EXPECT_EQ(state_->value(), "four problems");

    // A new true builds a new sheet, which reads the text of this moment.
    state_->change("five problems");
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(shownText(), "five problems");
}

TEST_F(SheetTest, ClosingTheSheetAnyWayWritesFalseAndFalseClosesIt) {
    state_->change("a problem");
    ASSERT_NE(sheet(), nullptr);
    // Escape closes the dialog, and the sheet writes false.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    processEvents();
    EXPECT_FALSE(state_->isSome());
    EXPECT_EQ(sheet(), nullptr);

    state_->change("another problem");
    ASSERT_NE(sheet(), nullptr);
    // Writing false from the model closes the sheet, and no extra build happens: two in all.
    state_->setIsSome(false);
    processEvents();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(builds_, 2);

    // A dismiss kept from a sheet that is gone does nothing.
    state_->change("again");
    // This dismiss belongs to the third sheet. Turning the flag false then true builds a fourth
    // sheet, and stale() must leave it up and the flag true.
    const platform::qt::Dismiss stale = dismiss_;
    state_->setIsSome(false);
    state_->setIsSome(true);
    processEvents();
    stale();
    processEvents();
    EXPECT_TRUE(state_->isSome());
    EXPECT_NE(sheet(), nullptr);
}

TEST_F(SheetTest, AHostThatGoesClosesItsSheet) {
    // A second sheet, on a child host of the window and bound to the same state, so its dialog is
    // found among the window's children.
    auto* host = new QWidget(window_.get());
    platform::qt::sheet(host, Problem::shownBinding(state_),
                        [](const platform::qt::Dismiss&) { return new QLabel("host's"); });
    state_->change("shown");
    QPointer<QDialog> hostSheet;
    // Both sheets show on the change; only the host's has a label reading "host's".
    for (QDialog* dialog : window_->findChildren<QDialog*>()) {
        if (dialog->findChild<QLabel*>()->text() == "host's") {
            hostSheet = dialog;
        }
    }
    ASSERT_FALSE(hostSheet.isNull());

    // Deleting the host destroys its dialog, which the QPointer shows by going null.
    delete host;
    processEvents();
    EXPECT_TRUE(hostSheet.isNull());
}

// A sheet is a dialog with a title and a close button, never one a window manager would
// minimise or maximise.
TEST_F(SheetTest, TheSheetOffersNoMinimiseOrMaximise) {
    state_->change("a problem");
    ASSERT_NE(sheet(), nullptr);
    const Qt::WindowFlags flags = sheet()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Dialog));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << "the window manager is told";
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// Clicking the window under a sheet makes the window manager activate it; the sheet takes the
// keyboard back, so that Escape still closes it.
TEST_F(SheetTest, TheSheetKeepsTheKeyboardWhenTheWindowIsActivated) {
    state_->change("a problem");
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    // The window takes activation from the sheet, as a click on it would.
    window_->activateWindow();
    // The activation arrives as a window-system event, in a later turn.
    processEvents();
    processEvents();
    // Waits up to a second for the sheet to be the active window again, so the Escape below
    // reaches it.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == sheet(); },
                                   std::chrono::seconds(1)));
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
    processEvents();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(state_->isSome());
}

// The window's shortcut closes the sheet first, then does its own work, as in the window.
TEST_F(SheetTest, TheWindowsShortcutsWorkInTheSheetAndCloseItFirst) {
    std::vector<std::string> happened;
    // The shortcut belongs to the window, not to the sheet.
    auto* closeWindow = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window_.get());
    QObject::connect(closeWindow, &QShortcut::activated, window_.get(), [&] {
        happened.push_back(state_->isSome() ? "window closed under the sheet" : "window closed");
        window_->close();
    });
    state_->change("a problem");
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet()));
    QTest::keyClick(sheet(), Qt::Key_W, Qt::ControlModifier);
    processEvents();
    // The handler saw the flag already false, so the sheet closed before the shortcut's own work
    // ran.
    EXPECT_EQ(happened, std::vector<std::string>{"window closed"});
    EXPECT_FALSE(state_->isSome());
    EXPECT_FALSE(window_->isVisible());
}

// Return and Enter press the focused button of a sheet, or its default one.
TEST_F(SheetTest, ReturnAndEnterPressTheFocusedOrTheDefaultButton) {
    // A second model and sheet, whose content is a line edit above Keep and Replace buttons, with
    // Replace as the default.
    const auto choices = std::make_shared<Problem>();
    std::vector<std::string> pressed;
    platform::qt::sheet(window_.get(), Problem::shownBinding(choices),
                        [&pressed](const platform::qt::Dismiss&) {
                            auto* content = new QWidget;
                            auto* layout = new QVBoxLayout(content);
                            layout->addWidget(new QLineEdit);
                            for (const char* name : {"Keep", "Replace"}) {
                                auto* button = new QPushButton(name);
                                button->setObjectName(name);
                                button->setDefault(std::string(name) == "Replace");
                                QObject::connect(button, &QPushButton::clicked, button,
                                                 [&pressed, name] { pressed.push_back(name); });
                                layout->addWidget(button);
                            }
                            return content;
                        });
    choices->change("x");
    QDialog* shown = nullptr;
    // state_ is never set in this test, so the visible dialog is the one for choices.
    for (QDialog* dialog : window_->findChildren<QDialog*>()) {
        shown = dialog->isVisible() ? dialog : shown;
    }
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    // With focus in the line edit, the key presses the default Replace. With focus on Keep, it
    // presses Keep.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        pressed.clear();
        shown->findChild<QLineEdit*>()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        shown->findChild<QPushButton*>("Keep")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(pressed, (std::vector<std::string>{"Replace", "Keep"}));
    }
}

}  // namespace
