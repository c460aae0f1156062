#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/PackageTestSupport.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"
#include "support/ThreadShortage.h"

namespace {

namespace fs = std::filesystem;
using namespace package_test;

const OrbinDocumentManager documents;

// A project whose document is several megabytes, which the save writes behind on a worker.
std::shared_ptr<OrbProject> largeProject() {
    auto project = OrbProject::create("U", "Plan");
    const platform::Date start = platform::Date::fromUnix(1.7e9);
    for (std::int64_t uid = 1; uid <= 20000; ++uid) {
        project->createChild(project->root(), uid, start, start.addingTimeInterval(86400))
            ->setName("Task " + std::to_string(uid) + std::string(200, 't'));
    }
    return project;
}

// A package opens and a document of some megabytes saves whether the pool can start no thread,
// or no more than one: slower, with the same result, and nothing left beside the files.
TEST(ThreadShortageTest, OpeningAndSavingGoOnWithTheThreadsThereAre) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child that starts threads after a threaded fork";
#endif
    const LxFile package = craftedPackage(
        "plan.orb", {{"project.moc", R"({"Uid": "U", "Ples": [{"Id": 1, "Nm": "A", "Pt": "P"}],
             "Root": {"Uid": 0, "Type": 2, "Childs": [
               {"Uid": 1, "Start": "2024-03-04", "Finish": "2024-03-05"}]}})"},
                     {"P.jpg", imageBytes(lx::BitmapImageFileType::jpeg)}});
    const auto project = largeProject();
    const std::optional<std::string> document = documents.jsonString(*project, true);
    ASSERT_TRUE(document);
    for (const thread_shortage::Shortage shortage : thread_shortage::kEveryShortage) {
        const LxFolder opened = newWorkingFolder(std::string("opened ") + name(shortage));
        const LxFolder saved = newWorkingFolder(std::string("saved ") + name(shortage));
        // The unprivileged child works in the sandbox as its own.
        child_process::handToUnprivilegedChild(test_files::sandbox(), test_files::sandbox());
        EXPECT_EQ(thread_shortage::run(shortage,
                                       [&] {
                                           if (documents.load(package, opened) == nullptr) {
                                               return "the package did not open";
                                           }
                                           documents.saveProject(*project, saved);
                                           return temporaryLeftovers().empty()
                                                      ? ""
                                                      : "the unzip folder was left";
                                       }),
                  "")
            << name(shortage);
        EXPECT_EQ(itemsBelow(opened.url()),
                  (std::vector<std::string>{"Photo/", "Photo/P.jpg", "project.moc"}))
            << name(shortage);
        EXPECT_EQ(itemsBelow(saved.url()), std::vector<std::string>{"project.moc"})
            << name(shortage);
        // Compared whole and told in a word: the document is megabytes long.
        EXPECT_TRUE(test_files::contentOf(saved.url() / "project.moc") == *document)
            << name(shortage);
    }
}

// A save under an address-space limit is saved whole or fails as a save that keeps the earlier
// working copy, with nothing of the new one left. The document is written as it is rendered, in
// little memory: at the limit of what the process holds, once the allocator has given back what
// it keeps spare, no worker can start and the save runs on the calling thread.
TEST(MemoryShortageTest, ASaveUnderAMemoryLimitIsWholeOrKeepsTheEarlierDocument) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
    const auto project = largeProject();
    const std::optional<std::string> document = documents.jsonString(*project, true);
    ASSERT_TRUE(document);
    for (const rlim_t megabytes : {0, 512}) {
        const LxFolder working = newWorkingFolder("limit " + std::to_string(megabytes));
        test_files::put(working.url() / "project.moc", "{}");
        const std::string outcome = child_process::run({}, [&] {
            if (!address_space::limitTo(address_space::inUseWithoutSpare() + (megabytes << 20))) {
                return std::string("could not limit the address space");
            }
            try {
                documents.saveProject(*project, working);
            } catch (const OrbinDocumentError& error) {
                return error.kind() == OrbinDocumentError::Kind::SaveError
                           ? std::string("not saved")
                           : "failed as kind " + std::to_string(static_cast<int>(error.kind()));
            }
            return std::string();
        });
        const std::string written = test_files::contentOf(working.url() / "project.moc");
        if (outcome.empty()) {
            EXPECT_TRUE(written == *document) << megabytes << " MB: saved a different document";
        } else {
            EXPECT_EQ(outcome, "not saved") << megabytes << " MB";
            EXPECT_EQ(written, "{}") << megabytes << " MB";
        }
        EXPECT_EQ(itemsBelow(working.url()), std::vector<std::string>{"project.moc"})
            << megabytes << " MB";
    }
#endif
}

}  // namespace
