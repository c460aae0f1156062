#include <algorithm>
#include <cstddef>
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
#include "support/LogCapture.h"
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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// How a save under a memory shortage ended: "" saved whole, "out of memory" failed as a save
// whose last line says so (after the pool's lines if a worker could not start), "untold" failed
// as a save that could not log even that, or what went otherwise.
std::string savingWithLittleMemory(const OrbProject& project, const LxFolder& working,
                                   std::size_t left, const std::string& memoryLine) {
    const LogCapture log;
    {
        const address_space::TakenMemory taken(left);
        try {
            documents.saveProject(project, working);
            return std::string();
        } catch (const OrbinDocumentError& error) {
            if (error.kind() != OrbinDocumentError::Kind::SaveError) {
                return "failed as kind " + std::to_string(static_cast<int>(error.kind()));
            }
        }
    }
    const std::vector<std::string> lines = loggedMessages(log);
    if (lines.empty()) {
        return "untold";
    }
    const std::string otherwise = unlessToldOfMemoryAlone(lines, memoryLine);
    return otherwise.empty() ? "out of memory" : otherwise;
}

#endif

// A save that runs out of memory is no document that cannot be written: it fails as a save,
// says that memory ran out and keeps the earlier working copy, with nothing of the new one
// left; with nothing at all left it fails the same way, though its line then finds no memory
// either. The document is written as it is rendered, in little memory: on a 64-bit Linux the
// saves left 8 MiB or less ran out and the one left 16 MiB ended whole. Wherever that falls on
// another machine, each ends one of those ways, and one at least runs out and says so.
TEST(MemoryShortageTest, ASaveThatRunsOutOfMemoryIsWholeOrKeepsTheEarlierDocument) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
    const auto project = largeProject();
    const std::optional<std::string> document = documents.jsonString(*project, true);
    ASSERT_TRUE(document);
    // The most the child can take, so that taking all it can leaves the machine its memory.
    constexpr rlim_t kRoom = rlim_t{256} << 20;
    int told = 0;
    for (const std::size_t mebibytes : {0, 1, 4, 8, 16}) {
        const std::string row = std::to_string(mebibytes) + "MiB-left";
        const LxFolder working = newWorkingFolder(row);
        test_files::put(working.url() / "project.moc", "{}");
        const std::string memoryLine =
            "error: Not enough memory to save project \"Plan\" to json file: \"LxFile(_url: "
            "file://" +
            (working.url() / "project.moc").string() + ")\"";
        const std::string outcome = child_process::run({}, [&] {
            if (!address_space::limitTo(address_space::inUseWithoutSpare() + kRoom)) {
                return std::string("could not limit the address space");
            }
            return savingWithLittleMemory(*project, working, mebibytes << 20, memoryLine);
        });
        const std::string written = test_files::contentOf(working.url() / "project.moc");
        if (outcome.empty()) {
            EXPECT_TRUE(written == *document) << row << ": saved a different document";
        } else {
            EXPECT_TRUE(outcome == "out of memory" || (mebibytes == 0 && outcome == "untold"))
                << row << ": " << outcome;
            EXPECT_EQ(written, "{}") << row;
            told += outcome == "out of memory" ? 1 : 0;
        }
        EXPECT_EQ(itemsBelow(working.url()), std::vector<std::string>{"project.moc"}) << row;
    }
    EXPECT_GT(told, 0) << "no save ran out of memory";
#endif
}

}  // namespace
