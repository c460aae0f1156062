#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/manager/AppEvents.h"
#include "app/manager/CombineManager.h"
#include "app/manager/CombineTestSupport.h"
#include "app/manager/EngineDrops.h"
#include "app/manager/EventJournal.h"
#include "app/manager/FakeDocuments.h"
#include "app/manager/TemporaryItems.h"
#include "platform/dispatch/MainQueue.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"
#include "support/ThreadShortage.h"

namespace {

namespace fs = std::filesystem;
using namespace combinetest;
using test_files::contentOf;
using test_files::sandbox;
using Journal = std::vector<std::string>;

const std::string kAlpha = "/drops/alpha.orb";

// An engine with one listed source over fake packages, whose combined "package" is a real
// archive holding the combined project's name, and a journal of the overlay requests and the
// messages that reach the main queue.
class CombinedPackageSavingTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        documents->add(kAlpha, [] { return makeProject({}); });
        eventJournal.noteOverlayAndMessages(events);
        drops.drop(kAlpha);
        engine->output()->setProjectName("Plan");
        journal.clear();
    }

    // The outcome handed on by combineForSaving, once it is.
    std::optional<std::optional<LxFile>> combinedForSaving() {
        std::optional<std::optional<LxFile>> outcome;
        engine->combineForSaving(
            [&outcome](const std::optional<LxFile>& package) { outcome = package; });
        EXPECT_TRUE(platform::dispatch::runUntil([&] { return outcome.has_value(); },
                                                 std::chrono::seconds(10)));
        platform::dispatch::runUntilIdle();
        return outcome;
    }

    // Whether saveCombined reported the package saved, once it did.
    std::optional<bool> saved(const LxFile& package, const fs::path& destination) {
        std::optional<bool> outcome;
        engine->saveCombined(package, destination, [&outcome](bool saved) { outcome = saved; });
        EXPECT_TRUE(platform::dispatch::runUntil([&] { return outcome.has_value(); },
                                                 std::chrono::seconds(10)));
        platform::dispatch::runUntilIdle();
        return outcome;
    }

    std::shared_ptr<FakeDocuments> documents = std::make_shared<FakeDocuments>();
    const AppEvents events;
    std::shared_ptr<CombineManager> engine = CombineManager::create(events, documents);
    EngineDrops drops{events, engine};
    EventJournal eventJournal;
    Journal& journal = eventJournal.entries;
};

TEST_F(CombinedPackageSavingTest, CombiningForSavingShowsTheOverlayAndHandsThePackageOn) {
    const std::optional<std::optional<LxFile>> combined = combinedForSaving();
    ASSERT_TRUE(combined && *combined);
    EXPECT_EQ(journal, (Journal{"present Combining ...", "dismiss"}));
    EXPECT_EQ(FakeDocuments::packagedName((*combined)->url()), "Plan");
    removeTemporaryItem(**combined);

    journal.clear();
    documents->failSaving();
    const std::optional<std::optional<LxFile>> failed = combinedForSaving();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(*failed);
    EXPECT_EQ(journal, (Journal{"present Combining ...", "dismiss", "failure Combining failed"}));
}

// The user's file is replaced only by a whole copy of the package that reads back whole; the
// package goes on every road.
TEST_F(CombinedPackageSavingTest, SavingReplacesTheChosenFileWholeOrLeavesItAsItWas) {
    const fs::path out = sandbox() / "out";
    fs::create_directories(out / "folder" / "inside");
    struct Case {
        const char* name;
        std::optional<std::string> before;  // none: absent; "/": a folder
        bool saved;
        bool packageRemoved = false;
        bool packageDamaged = false;
    };
    const std::vector<Case> cases = {
        {"new file", std::nullopt, true},
        {"existing file", "an older plan, much longer than the new package", true},
        {"package gone", "an older plan", false, true},
        {"package damaged", "an older plan", false, false, true},
        {"folder", "/", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const fs::path destination =
            row.before == "/" ? out / "folder" : out / (std::string(row.name) + ".orb");
        if (row.before && row.before != "/") {
            test_files::put(destination, *row.before);
        }
        const std::optional<LxFile> package = engine->combine();
        ASSERT_TRUE(package);
        if (row.packageRemoved) {
            fs::remove(package->url());
        }
        if (row.packageDamaged) {
            std::string bytes = contentOf(package->url());
            bytes.at(30 + 11) ^= 0x55;  // the first byte of the entry's data
            test_files::put(package->url(), bytes);
        }
        journal.clear();

        EXPECT_EQ(saved(*package, destination), row.saved);
        EXPECT_FALSE(fs::exists(package->url())) << "the package goes once the copy is done";
        if (row.saved) {
            EXPECT_EQ(FakeDocuments::packagedName(destination), "Plan");
            EXPECT_TRUE(journal.empty());
        } else {
            EXPECT_EQ(journal, (Journal{"failure Failed to save!"}));
            if (row.before == "/") {
                EXPECT_TRUE(fs::is_directory(out / "folder" / "inside"));
            } else {
                EXPECT_EQ(contentOf(destination), *row.before);
            }
        }
    }
    EXPECT_EQ(test_files::entriesIn(out), 5) << "four files and the folder, no part file";
}

// Combining for saving and saving the package go on, and end as they would, whether the pool
// can start no thread or no more than one: the work runs on the threads there are.
TEST_F(CombinedPackageSavingTest, CombiningAndSavingGoOnWithTheThreadsThereAre) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after a threaded fork";
#endif
    for (const thread_shortage::Shortage shortage : thread_shortage::kEveryShortage) {
        const fs::path destination = sandbox() / (std::string(name(shortage)) + ".orb");
        // The unprivileged child works in the sandbox as its own.
        child_process::handToUnprivilegedChild(sandbox(), sandbox());
        EXPECT_EQ(thread_shortage::run(
                      shortage,
                      [&] {
                          const std::optional<std::optional<LxFile>> combined = combinedForSaving();
                          if (!combined || !*combined) {
                              return std::string("not combined");
                          }
                          const std::optional<bool> outcome = saved(**combined, destination);
                          if (outcome != true) {
                              return std::string("not saved");
                          }
                          return journal == Journal{"present Combining ...", "dismiss"}
                                     ? std::string()
                                     : "reported: " + journal.back();
                      }),
                  "")
            << name(shortage);
        EXPECT_EQ(FakeDocuments::packagedName(destination), "Plan") << name(shortage);
        // The fake's copy of what it packed, made in the child, which the next child's copy
        // would take the name of.
        fs::remove_all(sandbox() / "packed-0");
    }
}

// A destination of any name a folder takes is saved over: the copy beside it fits too, the old
// file is replaced and nothing else is left.
TEST_F(CombinedPackageSavingTest, SavingReplacesAFileOfAnyNameLength) {
    const fs::path out = sandbox() / "out";
    fs::create_directory(out);
    for (const std::string& name : test_files::longFileNames()) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes");
        const fs::path destination = test_files::put(out / name, "an older plan");
        const std::optional<LxFile> package = engine->combine();
        ASSERT_TRUE(package);
        journal.clear();

        EXPECT_EQ(saved(*package, destination), true);
        EXPECT_EQ(FakeDocuments::packagedName(destination), "Plan");
        EXPECT_TRUE(journal.empty());
        EXPECT_EQ(test_files::entriesIn(out), 1);
        fs::remove(destination);
    }
}

}  // namespace
