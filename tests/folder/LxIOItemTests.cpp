/*
 * Tests how folders are listed, how file, folder and link attributes are read, and how a composite
 * folder type stands in for the folder it wraps. Each test builds its files in the sandbox path
 * the fixture takes from test_files::sandbox(), then compares what the listing or attribute calls
 * report. Names are collected into sets, so listing order never matters. One case runs in an
 * unprivileged child process so that file permissions take effect.
 */
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "folder/LxIOItem.h"
#include "support/ChildProcess.h"
#include "support/FileTestHelpers.h"
#include "utility/LxError.h"

namespace {

namespace fs = std::filesystem;

// Collecting into a set makes comparisons ignore listing order, but it also merges repeated names,
// so a test that must rule out duplicates checks the count as well.
std::set<std::string> namesOf(const std::vector<LxFile>& files) {
    std::set<std::string> names;
    for (const LxFile& file : files) {
        names.insert(file.fileName());
    }
    return names;
}

std::set<std::string> namesOf(const std::vector<LxFolder>& folders) {
    std::set<std::string> names;
    for (const LxFolder& folder : folders) {
        names.insert(folder.folderName());
    }
    return names;
}

class LxIOItemTest : public testing::Test {
protected:
    // Taken once as each test's fixture is built; every path a test creates lies below it.
    const fs::path sandbox = test_files::sandbox();
};

// A folder with what a listing must tell apart: a plain file, a hidden file and a hidden folder,
// a folder with a file inside, links to a file and to a folder, a dangling link and a pipe.
TEST_F(LxIOItemTest, ListingKeepsOneLevelOfPlainFilesAndFolders) {
    const fs::path root = sandbox / "listing";
    fs::create_directories(root / "sub");
    fs::create_directories(root / ".hiddenFolder");
    test_files::put(root / "a.txt");
    test_files::put(root / ".hidden");
    test_files::put(root / "sub" / "b.txt");
    fs::create_symlink(root / "a.txt", root / "link-to-a.txt");
    fs::create_directory_symlink(root / "sub", root / "link-to-sub");
    fs::create_symlink(root / "missing", root / "dangling");
    // The test stops here if the pipe cannot be made, since the listing checks below assume it is
    // there.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    const LxFolder folder(root, true);
    // Only the plain visible file is listed. The hidden file, the link to a file, the dangling
    // link, the pipe and sub/b.txt (one level down) are all left out.
    EXPECT_EQ(namesOf(fetchSubFiles(folder)), std::set<std::string>{"a.txt"});
    const std::vector<LxFolder> folders = fetchSubFolders(folder);
    // The hidden folder and the link to a folder are left out even though the link resolves to a
    // folder.
    EXPECT_EQ(namesOf(folders), std::set<std::string>{"sub"});
    // The set above would hide a folder listed twice, so the count is checked separately.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_FALSE(folders[0].isSystem());
    // Listing the returned folder reaches the one file inside it, so one level is returned per
    // call rather than none.
    EXPECT_EQ(fetchSubFiles(folders[0]).size(), 1u);

    // A link to a folder is listed through like the folder itself.
    EXPECT_EQ(namesOf(fetchSubFiles(LxFolder(root / "link-to-sub", false))),
              std::set<std::string>{"b.txt"});
}

TEST_F(LxIOItemTest, WhatIsNoReadableFolderListsNothing) {
    fs::create_directories(sandbox / "empty");
    test_files::put(sandbox / "plain.txt");
    const fs::path locked = sandbox / "locked";
    fs::create_directories(locked);
    test_files::put(locked / "inside.txt");
    // With no permission bits, only a privileged process can read or enter the folder; this is why
    // the unprivileged run below is needed.
    fs::permissions(locked, fs::perms::none);

    // The system would read the last path as the sandbox, up to the NUL.
    for (const fs::path& path : {sandbox / "empty", sandbox / "missing", sandbox / "plain.txt",
                                 fs::path(), fs::path(sandbox.native() + std::string(1, '\0'))}) {
        // Names the path in any failure from this pass of the loop.
        SCOPED_TRACE(path.string());
        const LxFolder folder(path, false);
        EXPECT_TRUE(fetchSubFiles(folder).empty());
        EXPECT_TRUE(fetchSubFolders(folder).empty());
    }
    // Root reads it anyway: the locked folder is listed by an unprivileged user.
    child_process::handToUnprivilegedChild(sandbox, locked);
    // The child returns an empty string when both listings are empty and a message otherwise, so
    // any text at all fails the comparison and shows the reason.
    EXPECT_EQ(child_process::run({.unprivileged = true},
                                 [&] {
                                     const LxFolder folder(locked, false);
                                     return fetchSubFiles(folder).empty() &&
                                                    fetchSubFolders(folder).empty()
                                                ? ""
                                                : "the locked folder was listed";
                                 }),
              "");
    // Gives the owner access back, so the folder and its file can be reached again once the test
    // ends.
    fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(LxIOItemTest, AttributesOfFilesFoldersAndLinks) {
    const fs::path path = test_files::put(sandbox / "ten.txt", "0123456789");
    // Set 50 hours in the past so that a modification time read back as "now" cannot pass by
    // accident.
    const auto modified = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(path, modified);
    // The owner expected for both the file and the sandbox folder is the name of the user running
    // the test.
    const std::string owner = ::getpwuid(::getuid())->pw_name;

    const auto file = attributes(LxFile(path));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->fileSize, 10);
    EXPECT_EQ(file->owner, owner);
    ASSERT_TRUE(file->modificationTime.has_value());
    // The file-clock time is converted to system-clock seconds since the epoch, as a double, which
    // is the form unixSeconds reports; the two may differ by at most 1 ms.
    const auto expected =
        std::chrono::duration<double>(std::chrono::file_clock::to_sys(modified).time_since_epoch());
    EXPECT_NEAR(file->modificationTime->unixSeconds(), expected.count(), 1e-3);
    struct statx about {};
    // Asks the file system directly whether it records a birth time, so the expectation follows
    // the file system rather than assuming one.
    ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &about), 0);
    // Only file systems that record a birth time report one (tmpfs may not).
    EXPECT_EQ(file->creationTime.has_value(), (about.stx_mask & STATX_BTIME) != 0);

    const auto folder = attributes(LxFolder(sandbox, false));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->owner, owner);
    EXPECT_TRUE(folder->modificationTime.has_value());
    // A folder reports a size too, not only files.
    EXPECT_TRUE(folder->fileSize.has_value());

    // A link's own attributes, not its target's.
    fs::create_symlink("ten.txt", sandbox / "link");
    const auto link = attributes(LxFile(sandbox / "link"));
    ASSERT_TRUE(link.has_value());
    // 7 is the length of the link's target text "ten.txt"; the target file itself holds 10 bytes,
    // so this proves the link is not followed.
    EXPECT_EQ(link->fileSize, 7);

    EXPECT_FALSE(attributes(LxFile(sandbox / "missing")).has_value());
    EXPECT_FALSE(attributes(LxFile("")).has_value());
    // The path is ten.txt, a NUL, then "x". Read only up to the NUL it would name the existing
    // file, so getting no value shows the whole path is checked.
    EXPECT_FALSE(attributes(LxFile(path.native() + std::string(1, '\0') + "x")).has_value());
}

// Wraps the temporary folder, as a type of the program's own would.
class WrappedTemporaryFolder : public LxCompositeFolder<WrappedTemporaryFolder> {
public:
    // Each call returns the temporary folder afresh; the wrapper holds no state.
    LxFolder folder() const { return LxFolder::tmpFolder(); }
};

// Holds only a path; each folder() call builds a new LxFolder from it, so the wrapper always
// points at that path, whatever happens on disk.
class WrappedFolder : public LxCompositeFolder<WrappedFolder> {
public:
    explicit WrappedFolder(fs::path path) : path_(std::move(path)) {}
    LxFolder folder() const { return LxFolder(path_, false); }

private:
    fs::path path_;
};

// Checked at compile time: a type deriving from LxCompositeFolder with only a folder() member
// meets the LxIOFolder requirements.
static_assert(LxIOFolder<WrappedTemporaryFolder>);

TEST_F(LxIOItemTest, CompositeFolderBehavesAsTheFolderItWraps) {
    const WrappedTemporaryFolder temporary;
    EXPECT_TRUE(temporary.exists());
    EXPECT_TRUE(temporary.isSystem());
    EXPECT_EQ(temporary.pathString(), LxFolder::tmpFolder().pathString());
    // delete_ must throw; reaching the next line means the system folder was allowed to go.
    try {
        temporary.delete_();
        ADD_FAILURE() << "a system folder was deleted";
    } catch (const LxError& error) {
        EXPECT_EQ(error.localizedDescription(), "System folder can't be deleted");
    }
    // Even after the refused delete, the temporary folder is still a folder on disk.
    EXPECT_TRUE(fs::is_directory(temporary.url()));

    const WrappedFolder work(sandbox / "work");
    EXPECT_FALSE(work.exists());
    // Creates the folder through the wrapper; it did not exist before, as checked just above.
    work.createIfNotExist();
    EXPECT_TRUE(work.exists());
    work.file("a.txt").write("a");
    work.child("sub", false).create();
    // Free listing and attribute functions accept the wrapper just as they accept an LxFolder.
    EXPECT_EQ(namesOf(fetchSubFiles(work)), std::set<std::string>{"a.txt"});
    EXPECT_EQ(namesOf(fetchSubFolders(work)), std::set<std::string>{"sub"});
    EXPECT_TRUE(attributes(work).has_value());
    work.move(sandbox / "moved");
    // After the move the wrapper still points at the old path, because path_ is never updated, so
    // it reports that the folder no longer exists.
    EXPECT_FALSE(work.exists());
    EXPECT_TRUE(fs::exists(sandbox / "moved" / "a.txt"));
}

}  // namespace
