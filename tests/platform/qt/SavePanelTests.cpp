/*
 * Tests the save panel. withAllowedFileType is the pure rule that adds the allowed extension to a
 * chosen name. fileDialogSavePanel opens a QFileDialog on a window and reports the chosen path, or
 * nullopt, through a completion callback. The fixture opens a panel, finds its dialog among the
 * window's children and records each completion. It saves by typing into the dialog's name field
 * and invoking accept.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/SavePanel.h"
#include "support/FileTestHelpers.h"
#include "support/QtApplicationTest.h"
#include "support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::qt::SavePanelOptions;

// Only "orb" is allowed, no other type is accepted, and the name field starts with a default name.
const SavePanelOptions kOrbOnly{.allowedFileTypes = {"orb"},
                                .allowsOtherFileTypes = false,
                                .nameFieldStringValue = "Combined Project"};

TEST(SavePanel, ANameGetsTheAllowedExtensionUnlessItHasIt) {
    struct Case {
        QString name;
        SavePanelOptions options;
        QString saved;
    };
    // The extension check ignores case: .ORB is kept. Any other ending gets .orb added, "orbx" and
    // "v1.2" included. A bare trailing dot takes the extension without doubling the dot. When
    // other types are allowed, or none is listed, the name stays as typed.
    const std::vector<Case> cases = {
        {"/d/plan.orb", kOrbOnly, "/d/plan.orb"},
        {"/d/plan.ORB", kOrbOnly, "/d/plan.ORB"},
        {"/d/plan", kOrbOnly, "/d/plan.orb"},
        {"/d/plan.txt", kOrbOnly, "/d/plan.txt.orb"},
        {"/d/Roll-out v1.2", kOrbOnly, "/d/Roll-out v1.2.orb"},
        {"/d/plan.", kOrbOnly, "/d/plan.orb"},
        {"/d/plan.orbx", kOrbOnly, "/d/plan.orbx.orb"},
        {"/d/plan.txt", {{"orb"}, true, "", std::nullopt}, "/d/plan.txt"},
        {"/d/plan.txt", {{}, false, "", std::nullopt}, "/d/plan.txt"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(platform::qt::withAllowedFileType(row.name, row.options), row.saved);
    }
}

// Qt's dialog on a window: what it offers, and the path it hands back.
class FileDialogSavePanelTest : public QtApplicationTest {
protected:
    // The window is shown first, since the dialog opens window-modal on it.
    void SetUp() override {
        QtApplicationTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->show();
    }

    // The window goes first, and its queued events are processed, before the application fixture
    // tears down.
    void TearDown() override {
        window_.reset();
        processEvents();
        QtApplicationTest::TearDown();
    }

    // A fresh panel is used by default. Passing one lets a test open the same panel twice. Returns
    // null when no dialog was made on the window.
    QFileDialog* open(const SavePanelOptions& options,
                      const platform::qt::SavePanel& panel = platform::qt::fileDialogSavePanel()) {
        panel(window_.get(), options,
              [this](const std::optional<fs::path>& chosen) { completions_.push_back(chosen); });
        return window_->findChild<QFileDialog*>();
    }

    // Types `name` into the dialog's name field in `folder` (the sandbox when none) and accepts.
    void save(QFileDialog& dialog, const QString& name,
              const fs::path& folder = test_files::sandbox()) {
        dialog.setDirectory(QString::fromStdString(folder.string()));
        // "fileNameEdit" is the object name of the name field in Qt's own dialog. The ASSERT
        // leaves save early when it is missing.
        auto* field = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(name);
        // accept is invoked through the meta-object, then events are processed so that the
        // completion runs before save returns.
        QMetaObject::invokeMethod(&dialog, "accept");
        processEvents();
    }

    std::unique_ptr<QWidget> window_;
    std::vector<std::optional<fs::path>> completions_;
};

TEST_F(FileDialogSavePanelTest, OffersTheNameAndTheTypeAsASheetOnTheWindow) {
    QFileDialog* dialog = open(kOrbOnly);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"*.orb"});
    EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "Combined Project");
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // Rejecting reports a single nullopt, and the dialog is gone from the window afterwards.
    dialog->reject();
    processEvents();
    EXPECT_EQ(completions_, std::vector<std::optional<fs::path>>{std::nullopt});
    EXPECT_EQ(window_->findChild<QFileDialog*>(), nullptr);
}

TEST_F(FileDialogSavePanelTest, TheChosenNameEndsInTheAllowedType) {
    const fs::path folder = test_files::sandbox();
    // All three are saved in the sandbox folder: plan gains .orb, plan.txt becomes plan.txt.orb,
    // and plan.orb is kept.
    for (const char* name : {"plan", "plan.txt", "plan.orb"}) {
        save(*open(kOrbOnly), name);
    }
    EXPECT_EQ(completions_,
              (std::vector<std::optional<fs::path>>{folder / "plan.orb", folder / "plan.txt.orb",
                                                    folder / "plan.orb"}));
}

// Not the current folder: the folder asked for, else the user's documents; the panel remembers
// nothing of a save made through it.
TEST_F(FileDialogSavePanelTest, OpensInTheFolderAskedForElseInTheDocuments) {
    const fs::path home = test_files::sandbox() / "home";
    const fs::path documents = home / "Documents";
    const fs::path elsewhere = test_files::sandbox() / "Plans";
    fs::create_directories(documents);
    fs::create_directories(elsewhere);
    // With HOME in the sandbox and XDG_CONFIG_HOME unset, the documents folder the panel falls
    // back to is home/Documents, as the first expectation checks.
    ScopedEnvironment environment;
    environment.set("HOME", home.string());
    environment.unset("XDG_CONFIG_HOME");
    // Opens with the given folder, reads where the dialog started, and rejects it so the next open
    // finds only the new dialog.
    const auto openedIn = [this](const std::optional<fs::path>& folder) {
        SavePanelOptions options = kOrbOnly;
        options.directory = folder;
        QFileDialog* dialog = open(options);
        const fs::path opened(dialog->directory().absolutePath().toStdString());
        dialog->reject();
        processEvents();
        return opened;
    };

    EXPECT_EQ(openedIn(std::nullopt), documents);
    EXPECT_EQ(openedIn(elsewhere), elsewhere);
    // elsewhere/gone and home/file are never created, so both fall back to the documents.
    EXPECT_EQ(openedIn(elsewhere / "gone"), documents);
    EXPECT_EQ(openedIn(home / "file"), documents) << "a path that is no folder";

    // One panel is reused: after a save into elsewhere, its next dialog still starts in the
    // documents.
    const platform::qt::SavePanel panel = platform::qt::fileDialogSavePanel();
    save(*open(kOrbOnly, panel), "plan", elsewhere);
    ASSERT_EQ(completions_.back(), elsewhere / "plan.orb");
    QFileDialog* next = open(kOrbOnly, panel);
    EXPECT_EQ(fs::path(next->directory().absolutePath().toStdString()), documents);
    next->reject();
    processEvents();
}

}  // namespace
