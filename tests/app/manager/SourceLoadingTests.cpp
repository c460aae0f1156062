/*
 * Checks how the combine engine loads dropped packages, using fake packages and a journal of what
 * reaches the main queue. Each load first presents the loading overlay; an accepted source then
 * changes the list and the profile before the dismissal, while a failure or problem report follows
 * the dismissal. Other tests cover a later drop superseding an unfinished load, clearing while a
 * combine or a load still holds sources, and where working folders and projects are released.
 * Every test pumps the main queue until the running count of dismissals is reached, then checks
 * the journal, the list, the profile and the working folders.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/manager/AppEvents.h"
#include "app/manager/CombineManager.h"
#include "app/manager/CombineTestSupport.h"
#include "app/manager/EventJournal.h"
#include "app/manager/FakeDocuments.h"
#include "platform/dispatch/MainQueue.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"
#include "support/LogCapture.h"

namespace {

using namespace combinetest;
using Journal = std::vector<std::string>;
using TeamShapeOf = std::vector<std::pair<std::string, std::size_t>>;

// These paths are registered in SetUp; a path not registered there, such as the broken one below,
// cannot be opened.
const std::string kAlpha = "/drops/alpha.orb";
const std::string kBeta = "/drops/beta.orb";
const std::string kDollars = "/drops/dollars.orb";

// An engine over fake packages, and a journal of what reaches the main queue: overlay requests,
// messages, problem reports, and changes of the list and the profile, in their order.
class SourceLoadingTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // Alpha gives two members and beta one, so the merged profile shows which sources were
        // combined; dollars carries a currency and daily hours that differ from those of the other
        // packages.
        documents->add(kAlpha, [] { return makeProject({.team = {{"Ann"}, {"Bob"}}}); });
        documents->add(kBeta, [] { return makeProject({.team = {{"Cy"}}}); });
        documents->add(kDollars,
                       [] { return makeProject({.currency = "USD", .dailyWorkingHours = 7.5f}); });
        // Each observed event is journaled as a short text, in the order it reaches the main
        // queue, so tests can compare the whole sequence.
        eventJournal.noteOverlayAndMessages(events);
        eventJournal.note(
            engine->projectValidatingFailedEvent()->subject(),
            [this](const std::shared_ptr<const CombineSource::ValidationResult>& problems) {
                // A null result is journaled as "no problems" and not kept, so `reported` holds
                // only real refusals.
                if (!problems) {
                    return "no problems";
                }
                reported.push_back(*problems);
                return "problems";
            });
        // Only the fact of a change is journaled, not its content.
        eventJournal.note(engine->source()->objectWillChange(), [](auto) { return "list"; });
        eventJournal.note(engine->output()->objectWillChange(), [](auto) { return "profile"; });
    }

    // Pumps the main queue until the overlay has been dismissed `count` times in all, then until
    // it is idle.
    void pumpUntilDismissed(int count) {
        // The count is of all dismissals so far, so callers pass the running total (1, then 2) and
        // not the number expected from this call. On a timeout ASSERT returns from this helper
        // only, and the test goes on to its checks.
        ASSERT_TRUE(platform::dispatch::runUntil(
            [&] { return std::ranges::count(journal, "dismiss") >= count; },
            std::chrono::seconds(10)));
        // Reports that follow the dismissal are posted after it, so the queue is drained to catch
        // them too.
        platform::dispatch::runUntilIdle();
    }

    // The entries from `from` on.
    Journal journalFrom(std::size_t from) const {
        // `from` must not exceed the journal's size; tests pass the size taken just before their
        // action.
        return Journal(journal.begin() + static_cast<std::ptrdiff_t>(from), journal.end());
    }

    // Returns the indexes in list order; accepted sources get 0, 1 and so on, and a load landing
    // after a clear starts again at 0.
    std::vector<std::int64_t> listedIndexes() const {
        std::vector<std::int64_t> indexes;
        for (const auto& project : engine->source()->projects()) {
            indexes.push_back(project.index);
        }
        return indexes;
    }

    // Counts the entries in the engine's temporary folder, where each source is opened into a
    // working folder of its own.
    static int workingFolders() { return test_files::entriesIn(LxFolder::tmpFolder().url()); }

    // Whether the working folders come to number `count`: the last copy of a source's record
    // may be let go of on the background queue.
    static bool workingFoldersBecome(int count) {
        // Polls because the folder may be removed on another queue after this call returns.
        return platform::dispatch::runUntil([count] { return workingFolders() == count; },
                                            std::chrono::seconds(10));
    }

    // Declared before `engine`, which is built from it and `events`, so member order matters here.
    std::shared_ptr<FakeDocuments> documents = std::make_shared<FakeDocuments>();
    const AppEvents events;
    std::shared_ptr<CombineManager> engine = CombineManager::create(events, documents);
    EventJournal eventJournal;
    // A reference into the journal, so tests read the entries as they grow.
    Journal& journal = eventJournal.entries;
    std::vector<CombineSource::ValidationResult> reported;
};

TEST_F(SourceLoadingTest, AnAcceptedSourceIsListedThenMergedThenTheOverlayGoes) {
    // The drop arrives on a thread of its own; the package opens there.
    std::thread drop([&] { engine->addSourceProject(kAlpha); });
    // Joining only waits for the load to start; its results still reach the journal through the
    // main queue.
    drop.join();
    pumpUntilDismissed(1);
    // The same package a second time becomes a separate source, with its own index, working folder
    // and project object.
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(2);

    // Each accepted load journals this run: overlay, list change, profile change, dismissal.
    const Journal accepted = {"present Loading ...", "list", "profile", "dismiss"};
    Journal twice = accepted;
    twice.insert(twice.end(), accepted.begin(), accepted.end());
    EXPECT_EQ(journal, twice);
    EXPECT_EQ(listedIndexes(), (std::vector<std::int64_t>{0, 1}));
    const auto& listed = engine->source()->projects();
    EXPECT_NE(listed[0].workingFolder.url(), listed[1].workingFolder.url());
    EXPECT_NE(listed[0].orbProject, listed[1].orbProject);
    EXPECT_EQ(listed[0].url, kAlpha);
    // Ann is in both copies of alpha, so the merged member carries one source per copy, in index
    // order.
    const auto& ann = engine->output()->profile()->members.front();
    ASSERT_EQ(ann.sources.size(), 2u);
    EXPECT_EQ(ann.sources[0].project->index, 0);
    EXPECT_EQ(ann.sources[1].project->index, 1);
}

TEST_F(SourceLoadingTest, APackageThatCannotBeOpenedIsReportedAfterTheDismissal) {
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(1);
    const auto profile = engine->output()->snapshot();
    const int folders = workingFolders();
    const std::size_t before = journal.size();
    // Captures log lines written from here on, so only the failure's line is counted.
    const LogCapture log;

    engine->addSourceProject("/drops/broken.orb");
    pumpUntilDismissed(2);

    // The failure message comes after the dismissal, and no list or profile change is journaled.
    EXPECT_EQ(journalFrom(before),
              (Journal{"present Loading ...", "dismiss", "failure Loading project failed"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().starts_with(
        "[🔴 error] Failed to load project from url: /drops/broken.orb: Not a project package "
        "\t{ "));
    EXPECT_NE(log.lines().front().find(".(_load(projectAt:))."), std::string::npos);
    EXPECT_EQ(listedIndexes(), std::vector<std::int64_t>{0});
    EXPECT_EQ(engine->output()->snapshot(), profile);
    // The folder it was to be opened into goes at once.
    EXPECT_EQ(workingFolders(), folders);
}

TEST_F(SourceLoadingTest, ARejectedSourceReportsItsProblemsOnceAfterTheDismissal) {
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(1);
    const auto profile = engine->output()->snapshot();
    const int folders = workingFolders();
    const std::size_t before = journal.size();

    engine->addSourceProject(kDollars);
    pumpUntilDismissed(2);

    EXPECT_EQ(journalFrom(before), (Journal{"present Loading ...", "dismiss", "problems"}));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front().currency,
              "Currency \"USD\" in this project is not the same as the value (\"EUR\") of other "
              "projects");
    EXPECT_TRUE(reported.front().dialyWorkingHours);
    EXPECT_EQ(listedIndexes(), std::vector<std::int64_t>{0});
    EXPECT_EQ(engine->output()->snapshot(), profile);
    // Unlike the unopenable package, this source was opened into a folder, which is let go of
    // asynchronously, so the count is polled.
    EXPECT_TRUE(workingFoldersBecome(folders)) << "the refused source's folder goes";
}

TEST_F(SourceLoadingTest, ALaterDropSupersedesALoadThatHasNotReported) {
    engine->addSourceProject(kAlpha);
    // Two drops before any pump: both overlays are presented, but only the later load lands and a
    // single dismissal follows.
    engine->addSourceProject(kBeta);
    pumpUntilDismissed(1);

    EXPECT_EQ(journal, (Journal{"present Loading ...", "present Loading ...", "list", "profile",
                                "dismiss"}));
    ASSERT_EQ(listedIndexes(), std::vector<std::int64_t>{0});
    EXPECT_EQ(engine->source()->projects().front().url, kBeta);
    // Only beta's Cy appears; alpha's members never reach the profile.
    EXPECT_EQ(teamShape(*engine->output()->profile()), (TeamShapeOf{{"Cy", 1}}));
    // One folder in all remains, the listed beta's; alpha's is removed once its record is let go
    // of.
    EXPECT_TRUE(workingFoldersBecome(1)) << "the superseded load's folder goes";
}

// The task tree is walked where the package was opened, never on the main thread.
TEST_F(SourceLoadingTest, AListedSourceCarriesItsOutlineMeasuredWhereItWasOpened) {
    // A three-level tree with a sub-project, so the outline has levels and a sub-project flag to
    // carry.
    documents->add("/drops/deep.orb", [] { return makeProject({.depth = 3, .subProject = true}); });
    engine->addSourceProject("/drops/deep.orb");
    pumpUntilDismissed(1);

    const auto& listed = engine->source()->projects().front();
    ASSERT_TRUE(listed.measuredOutline);
    // Measured again from the listed project, to compare with the outline carried on the list
    // entry.
    const CombineSource::Outline measured = CombineSource::Outline::of(*listed.orbProject);
    EXPECT_EQ(listed.measuredOutline->start, measured.start);
    EXPECT_EQ(listed.measuredOutline->finish, measured.finish);
    EXPECT_TRUE(listed.measuredOutline->includeSubProject);
    EXPECT_EQ(listed.measuredOutline->maxOutlineLevel, measured.maxOutlineLevel);
    // The profile's maximum outline level follows the source's outline.
    EXPECT_EQ(engine->output()->profile()->maxOutlineLevel, measured.maxOutlineLevel);
}

TEST_F(SourceLoadingTest, ClearEmptiesTheListAtOnceAndDropsTheProfileOnTheNextTurn) {
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(1);
    const int folders = workingFolders();

    // The list empties during this call, while the profile is dropped only when the main queue
    // next runs.
    engine->clearSourceProjects();

    EXPECT_TRUE(engine->source()->projects().empty());
    EXPECT_TRUE(engine->output()->profile());
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(engine->output()->profile());
    EXPECT_TRUE(workingFoldersBecome(folders - 1)) << "the cleared source's folder goes";
}

// A combine reads the sources' photos from their working folders: "Clear" during a combine
// leaves them until the combine has let go of its snapshot of the list.
TEST_F(SourceLoadingTest, ClearLeavesTheFoldersACombineStillReads) {
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(1);
    const int folders = workingFolders();
    // A snapshot of the list, as a combine holds while it reads photos from the working folders.
    auto readByACombine = engine->source()->snapshot();

    engine->clearSourceProjects();
    platform::dispatch::runUntilIdle();
    EXPECT_FALSE(engine->output()->profile());
    // The profile is gone, yet the folder stays while the snapshot still holds its entry.
    EXPECT_EQ(workingFolders(), folders);
    EXPECT_TRUE(readByACombine->front().workingFolder.exists());

    // Releasing the last holder lets the folder go; removal is asynchronous, hence the poll.
    readByACombine.reset();
    EXPECT_TRUE(workingFoldersBecome(folders - 1));
}

// A load still in flight goes on, and lands in the emptied list with a profile of its own.
TEST_F(SourceLoadingTest, ALoadInFlightDuringClearStartsAFreshList) {
    engine->addSourceProject(kAlpha);
    pumpUntilDismissed(1);
    // An edit the fresh profile must not inherit.
    engine->output()->setProjectName("Edited");

    engine->addSourceProject(kBeta);
    // Clearing while beta is still loading: the list is empty at once, and beta later lands as
    // index 0.
    engine->clearSourceProjects();
    EXPECT_TRUE(engine->source()->projects().empty());
    pumpUntilDismissed(2);

    EXPECT_EQ(listedIndexes(), std::vector<std::int64_t>{0});
    EXPECT_EQ(engine->source()->projects().front().url, kBeta);
    const auto& profile = *engine->output()->profile();
    // The default name, not "Edited": the profile was rebuilt from beta alone.
    EXPECT_EQ(profile.name, "Combined Project");
    EXPECT_EQ(teamShape(profile), (TeamShapeOf{{"Cy", 1}}));
    EXPECT_EQ(profile.members.front().sources.front().project->index, 0);
}

// A hundred thousand tasks take long to free: whichever view or job lets go of a source last,
// the project is freed on the background queue.
TEST_F(SourceLoadingTest, ProjectsThatLeaveTheEngineAreFreedOffTheMainThread) {
    const std::string kWatched = "/drops/watched.orb";
    auto freed = std::make_shared<TestLatch>(1);
    auto freeingThread = std::make_shared<std::atomic<std::thread::id>>();
    // The factory hands out a shared_ptr whose deleter owns the real project, so the project is
    // freed only when the last copy of the handed-out pointer goes, on whatever thread that
    // happens.
    documents->add(kWatched, [freed, freeingThread] {
        auto project = makeProject({.team = {{"Ann"}}});
        OrbProject* const pointer = project.get();
        return std::shared_ptr<OrbProject>(pointer,
                                           [project, freed, freeingThread](OrbProject*) mutable {
                                               *freeingThread = std::this_thread::get_id();
                                               project.reset();
                                               freed->countDown();
                                           });
    });
    engine->addSourceProject(kWatched);
    pumpUntilDismissed(1);
    // A second source, so that clearing lets go of more than one project.
    engine->addSourceProject(kBeta);
    pumpUntilDismissed(2);
    ASSERT_EQ(listedIndexes(), (std::vector<std::int64_t>{0, 1}));

    engine->clearSourceProjects();
    platform::dispatch::runUntilIdle();
    ASSERT_FALSE(engine->output()->profile());

    // Waits for the deleter to run; the thread that ran it must not be this main test thread.
    ASSERT_TRUE(freed->wait());
    EXPECT_NE(freeingThread->load(), std::this_thread::get_id());
}

}  // namespace
