/*
 * Tests how a project and its working folder are packed into an .orb package with orbFile and how
 * the document is written with saveProject, including what each one logs and leaves on disk when
 * it fails. Each test builds a project with chosen photo, tile and banner ids, plus a working
 * folder holding a placeholder document, a Photo folder and any image files. It then checks the
 * package's entry names, the log lines and what is left on disk. failureOf turns a call expected
 * to fail into the OrbinDocumentError kind it threw. The disk-full test runs its save in a child
 * process, so that the file-size limit and the signal setting stay out of the test process.
 */
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/PackageTestSupport.h"
#include "LxOrbinDocument/Manager/ProjectWorkingFolder.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "support/ChildProcess.h"
#include "support/LargestAllocation.h"
#include "zip/LxZip.h"

namespace {

namespace fs = std::filesystem;
using namespace package_test;
using Kind = OrbinDocumentError::Kind;

const OrbinDocumentManager documents;

// A project whose members have the photo ids given (none for no photo).
std::shared_ptr<OrbProject> projectWithPhotos(const std::vector<std::optional<std::string>>& ids,
                                              std::optional<std::string> tile = std::nullopt,
                                              std::optional<std::string> banner = std::nullopt) {
    // The name "Plan" is what the expected error lines quote as the project's name.
    auto project = OrbProject::create("U", "Plan");
    for (const auto& id : ids) {
        // Every id, including nullopt and an empty string, adds one member, so team order is the
        // order of `ids`.
        project->team()->add("Member", id);
    }
    project->setImageId(std::move(tile));
    project->setPdfBannerImageId(std::move(banner));
    return project;
}

// A working folder with a document and the given files (paths relative to it).
LxFolder workingFolderWith(const std::vector<std::pair<std::string, std::string>>& files) {
    // Photo is always created, so an untouched folder lists exactly "Photo/" and "project.moc",
    // which the leftover checks compare against.
    const LxFolder working = newWorkingFolder();
    fs::create_directories(working.url() / "Photo");
    // Packing fails when the document is absent, so a placeholder is written; the save-failure
    // tests check that this "{}" survives or is removed.
    test_files::put(working.url() / "project.moc", "{}");
    for (const auto& [path, content] : files) {
        test_files::put(working.url() / path, content);
    }
    return working;
}

// Only OrbinDocumentError is caught; any other exception leaves the test.
Kind failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const OrbinDocumentError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no failure";
    // A call that did not throw has already failed the test, and FileNotExist differs from the
    // SaveError every caller expects, so the caller's comparison fails as well.
    return Kind::FileNotExist;
}

// The package holds the document, then the photos in team order, the tile cover and the banner,
// each under its bare name; a PNG-only image is converted beside its PNG first.
TEST(PackagePackingTest, PacksFlatEntriesInTeamOrderThenCoverThenBanner) {
    const std::string photo = imageBytes(lx::BitmapImageFileType::jpeg);
    const LxFolder working =
        workingFolderWith({{"Photo/P1.jpg", photo},
                           {"Photo/P4.png", imageBytes(lx::BitmapImageFileType::png)},
                           {"Photo/unlisted.jpg", photo},
                           {"T.jpg", photo},
                           {"B.jpg", photo}});
    // The nullopt and "" members add no entry and unlisted.jpg is never referenced. P4 exists only
    // as a PNG, so it is converted first, giving project.moc, P1.jpg, P4.jpg, T.jpg, B.jpg.
    const auto project = projectWithPhotos({"P1", std::nullopt, "", "P4"}, "T", "B");
    const LxFile package(test_files::sandbox() / "plan.orb");
    const LogCapture log;
    documents.orbFile(*project, working, package);

    EXPECT_EQ(entryNames(package.url()),
              (std::vector<std::string>{"project.moc", "P1.jpg", "P4.jpg", "T.jpg", "B.jpg"}));
    EXPECT_TRUE(isJpeg(test_files::contentOf(working.url() / "Photo/P4.jpg")));
    // The conversion writes the JPEG beside the PNG and keeps the PNG.
    EXPECT_TRUE(fs::exists(working.url() / "Photo/P4.png"));
    EXPECT_EQ(loggedMessages(log), std::vector<std::string>{});
    // `zipfile -t` reads every entry and checks its CRC; exit code 0 means the archive is sound.
    const auto check = zip_test::run(std::string(zip_test::kPython) + " -m zipfile -t " +
                                     zip_test::quoted(package.url()));
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// Repeated ids give repeated entries: the format has one flat name per image.
TEST(PackagePackingTest, RepeatedIdsAreNotFoldedAndMissingImagesAreWarnedAbout) {
    const LxFolder working = workingFolderWith({{"Photo/P.jpg", "p"}, {"S.jpg", "s"}});
    // "gone" has no file, so it is warned about and left out; "P" twice and "S" as both tile and
    // banner each give two entries.
    const auto project = projectWithPhotos({"P", "gone", "P"}, "S", "S");
    const LxFile package(test_files::sandbox() / "plan.orb");
    const LogCapture log;
    documents.orbFile(*project, working, package);

    EXPECT_EQ(entryNames(package.url()),
              (std::vector<std::string>{"project.moc", "P.jpg", "P.jpg", "S.jpg", "S.jpg"}));
    EXPECT_EQ(loggedMessages(log),
              std::vector<std::string>{
                  "warning: photo [gone] is not exist in the project working directory"});
}

TEST(PackagePackingTest, ImageIdsThatAreNoFileNamesAreLeftOut) {
    // From the Photo folder, "../../outside.jpg" resolves to this file in the sandbox, so joining
    // the id as a path would pack it; "a/b" holds a separator.
    test_files::put(test_files::sandbox() / "outside.jpg", "private");
    const LxFolder working = workingFolderWith({});
    const auto project = projectWithPhotos({"../../outside"}, "a/b");
    const LxFile package(test_files::sandbox() / "plan.orb");
    const LogCapture log;
    documents.orbFile(*project, working, package);

    EXPECT_EQ(entryNames(package.url()), std::vector<std::string>{"project.moc"});
    // One line is logged for each rejected id; their wording is not checked.
    EXPECT_EQ(loggedMessages(log).size(), 2U);
    // Nothing is converted or created in the working folder for the rejected ids.
    EXPECT_EQ(itemsBelow(working.url()), (std::vector<std::string>{"Photo/", "project.moc"}));
}

TEST(PackagePackingTest, AnEarlierPackageIsReplacedWhole) {
    const LxFolder working = workingFolderWith({});
    const LxFile package(test_files::sandbox() / "plan.orb");
    test_files::put(test_files::sandbox() / "old.txt", "old");
    // The earlier package is a valid zip holding old.txt; afterwards only project.moc is listed,
    // so the archive is rewritten rather than added to.
    LxZip::zipFiles({test_files::sandbox() / "old.txt"}, package.url());

    documents.orbFile(*projectWithPhotos({}), working, package);
    EXPECT_EQ(entryNames(package.url()), std::vector<std::string>{"project.moc"});
}

TEST(PackagePackingTest, FailuresAreSaveErrorsAndTouchNoPackage) {
    const auto project = projectWithPhotos({});
    {
        SCOPED_TRACE("no document");
        // This folder has no project.moc, which is the failure checked here.
        const LxFolder working = newWorkingFolder("empty");
        // The existing package is not a zip; its unchanged content shows a failed packing never
        // touches it.
        const LxFile package(test_files::put(test_files::sandbox() / "kept.orb", "earlier"));
        const LogCapture log;
        EXPECT_EQ(failureOf([&] { documents.orbFile(*project, working, package); }),
                  Kind::SaveError);
        EXPECT_EQ(
            loggedMessages(log),
            std::vector<std::string>{
                "error: Failed to save project \"Plan\" because the json file does not exist"});
        EXPECT_EQ(test_files::contentOf(package.url()), "earlier");
    }
    {
        SCOPED_TRACE("package folder missing");
        const LxFolder working = workingFolderWith({});
        // The parent folder does not exist, and packing must not create it.
        const LxFile package(test_files::sandbox() / "absent" / "plan.orb");
        const LogCapture log;
        EXPECT_EQ(failureOf([&] { documents.orbFile(*project, working, package); }),
                  Kind::SaveError);
        const std::vector<std::string> lines = loggedMessages(log);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_EQ(lines[0],
                  "error: Failed to save project \"Plan\" as .orb file, with error: The "
                  "operation could not be completed. (LxZipError error 2.)");
        EXPECT_FALSE(fs::exists(test_files::sandbox() / "absent"));
    }
}

TEST(PackageSavingTest, WritesTheDocumentTextOverAnEarlierOne) {
    const LxFolder working = workingFolderWith({});
    const auto project = projectWithPhotos({"P"});
    documents.saveProject(*project, working);

    // The document on disk matches the text rendered in memory, and both values of the flag give
    // the same text for this project.
    const std::optional<std::string> text = documents.jsonString(*project, true);
    ASSERT_TRUE(text);
    EXPECT_EQ(test_files::contentOf(working.url() / "project.moc"), *text);
    EXPECT_EQ(documents.jsonString(*project, false), text);
}

TEST(PackageSavingTest, AFolderThatCannotTakeTheDocumentGivesTwoLines) {
    // The folder is never created, so the document cannot be opened for writing.
    const LxFolder absent(test_files::sandbox() / "absent", false);
    const LogCapture log;
    EXPECT_EQ(failureOf([&] { documents.saveProject(*projectWithPhotos({}), absent); }),
              Kind::SaveError);

    const std::string path = (test_files::sandbox() / "absent" / "project.moc").string();
    const std::vector<std::string> lines = loggedMessages(log);
    // The first line comes from the file write and ends with a system reason that is not matched;
    // the second names the project.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("error: Failed to save project to file " + path + ": "))
        << lines[0];
    EXPECT_EQ(lines[1],
              "error: Failed to save project \"Plan\" to json file: \"LxFile(_url: file://" + path +
                  ")\"");
}

// A project whose document is several megabytes: many tasks under the root.
std::shared_ptr<OrbProject> largeProject() {
    auto project = projectWithPhotos({});
    // Each task starts at a fixed instant and lasts one day (86400 s).
    const platform::Date start = platform::Date::fromUnix(1.7e9);
    // 20000 tasks, each with 60 padding letters in its name, push the document past the 4 MiB
    // checked below.
    for (std::int64_t uid = 1; uid <= 20000; ++uid) {
        project->createChild(project->root(), uid, start, start.addingTimeInterval(86400))
            ->setName("Task " + std::to_string(uid) + std::string(60, 't'));
    }
    return project;
}

// The document is written to the file as it is rendered: the whole text is never held.
TEST(PackageSavingTest, ALargeDocumentIsWrittenWithoutHoldingItsText) {
    const LxFolder working = workingFolderWith({});
    const auto project = largeProject();
    std::size_t largest = 0;
    {
        // Records the largest single allocation made while in scope.
        const test_allocation::LargestAllocation allocation;
        documents.saveProject(*project, working);
        largest = allocation.bytes();
    }
    const std::string written = test_files::contentOf(working.url() / "project.moc");
    EXPECT_GT(written.size(), std::size_t{4} << 20);
    // A largest allocation under 2 MiB for a document over 4 MiB shows the text was never held
    // whole.
    EXPECT_LT(largest, std::size_t{2} << 20);
    EXPECT_EQ(written, documents.jsonString(*project, true));
}

// A disk that fills while the document is written fails the save with both lines, keeps the
// earlier document and leaves no part of the new one.
TEST(PackageSavingTest, ADiskThatFillsWhileTheDocumentIsWrittenKeepsTheEarlierOne) {
    const LxFolder working = workingFolderWith({});
    const auto project = largeProject();
    const std::string outcome = child_process::run({}, [&] {
        // 2 << 20 is 2 MiB, about half the document, so the write fails partway through.
        constexpr rlim_t kFileSizeLimit = 2 << 20;
        const struct rlimit limit = {kFileSizeLimit, kFileSizeLimit};
        // With SIGXFSZ ignored, writing past RLIMIT_FSIZE makes the write fail with an error
        // instead of ending the process.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return std::string("could not limit the file size");
        }
        const LogCapture log;
        try {
            documents.saveProject(*project, working);
            return std::string("saved");
        } catch (const OrbinDocumentError& error) {
            if (error.kind() != Kind::SaveError) {
                return "failed as kind " + std::to_string(static_cast<int>(error.kind()));
            }
        }
        const std::vector<std::string> lines = loggedMessages(log);
        if (lines.size() != 2 || !lines[0].starts_with("error: Failed to save project to file ")) {
            return "logged " + std::to_string(lines.size()) + " lines";
        }
        // An empty string means every expectation held; any other string says what differed and is
        // reported by the parent.
        return std::string();
    });
    EXPECT_EQ(outcome, "");
    // The parent sees the placeholder unchanged and no temporary file beside it.
    EXPECT_EQ(test_files::contentOf(working.url() / "project.moc"), "{}");
    EXPECT_EQ(itemsBelow(working.url()), (std::vector<std::string>{"Photo/", "project.moc"}));
}

// A document that cannot be written at all fails the save and takes the earlier one with it, so
// that packing the folder fails too instead of handing on another plan as this one.
TEST(PackageSavingTest, AnUnwritableDocumentRemovesTheEarlierOne) {
    const LxFolder working = workingFolderWith({});
    const auto project = projectWithPhotos({});
    // JSON has no infinity, so the document cannot be rendered and jsonString yields nullopt.
    project->setTimespaceScale(std::numeric_limits<float>::infinity());
    const LogCapture log;
    EXPECT_EQ(failureOf([&] { documents.saveProject(*project, working); }), Kind::SaveError);

    EXPECT_EQ(loggedMessages(log).size(), 1U);
    // The earlier project.moc is gone, so only Photo remains.
    EXPECT_EQ(itemsBelow(working.url()), (std::vector<std::string>{"Photo/"}));
    EXPECT_EQ(documents.jsonString(*project, true), std::nullopt);

    const LxFile package(test_files::sandbox() / "plan.orb");
    const LogCapture packing;
    EXPECT_EQ(failureOf([&] { documents.orbFile(*project, working, package); }), Kind::SaveError);
    EXPECT_EQ(loggedMessages(packing),
              std::vector<std::string>{
                  "error: Failed to save project \"Plan\" because the json file does not exist"});
    // Packing stops on the missing document before any package file is created.
    EXPECT_FALSE(fs::exists(package.url()));
}

}  // namespace
