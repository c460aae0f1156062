/*
 * Tests the file manager operations (copying, moving, removing, reading, writing and looking up
 * items) against real folders under the sandbox. Copies must keep times, permissions and links,
 * refuse taken destinations and copies into themselves, and leave nothing after a failure. Removal
 * must refuse the root and dot paths by their text alone, and must refuse paths holding a NUL. It
 * must stop at a bind-mounted root, and must take trees of any depth with bounded open files and
 * memory. Tests that could wipe files run inside child_process::run with a scratch folder as root,
 * and report the first thing that went wrong as a non-empty string.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileSystemError.h"
#include "support/ChildProcess.h"
#include "support/FileTestHelpers.h"

namespace {

namespace fs = std::filesystem;

using test_files::expectFileSystemError;
using test_files::put;

// Fixture giving each test the sandbox path, taken once when the fixture is built.
class FileManager : public testing::Test {
protected:
    const fs::path sandbox = test_files::sandbox();
};

TEST_F(FileManager, CopyKeepsTimesPermissionsAndLinksThroughoutAFolder) {
    const fs::path source = sandbox / "source";
    fs::create_directories(source / "inner");
    put(source / "inner" / "photo.jpg");
    fs::create_symlink("inner/photo.jpg", source / "link");
    // Four hundred days back, so a copy stamped with the current time cannot match.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(source / "inner" / "photo.jpg", old);
    fs::permissions(source / "inner" / "photo.jpg", fs::perms(0640));
    // The folder's time is set after the file was put inside it, since adding an entry changes a
    // folder's time. Matching times on the copy therefore require the copy to set each folder's
    // time after filling it.
    fs::last_write_time(source / "inner", old - std::chrono::hours(1));
    fs::permissions(source / "inner", fs::perms(0750));
    // The top folder is stamped last of all, after the link was made inside it.
    fs::last_write_time(source, old - std::chrono::hours(2));

    platform::copyItem(source, sandbox / "copy");

    const fs::path copy = sandbox / "copy";
    EXPECT_EQ(fs::last_write_time(copy / "inner" / "photo.jpg"), old);
    EXPECT_EQ(fs::status(copy / "inner" / "photo.jpg").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::last_write_time(copy / "inner"), old - std::chrono::hours(1));
    EXPECT_EQ(fs::status(copy / "inner").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::last_write_time(copy), old - std::chrono::hours(2));
    // ASSERT rather than EXPECT, because read_symlink below would throw on a non-link.
    ASSERT_TRUE(fs::is_symlink(copy / "link"));
    // The link text is copied as it is, still relative, not resolved to the source's file.
    EXPECT_EQ(fs::read_symlink(copy / "link"), "inner/photo.jpg");
}

TEST_F(FileManager, DanglingLinkAtTheDestinationCountsAsTaken) {
    const fs::path file = put(sandbox / "a.txt");
    // The link points to a path that does not exist, so fs::exists on it is false, yet it still
    // occupies the name.
    fs::create_symlink(sandbox / "nowhere", sandbox / "dangling");

    expectFileSystemError([&] { platform::copyItem(file, sandbox / "dangling"); },
                          std::errc::file_exists);
    expectFileSystemError([&] { platform::moveItem(file, sandbox / "dangling"); },
                          std::errc::file_exists);
    EXPECT_TRUE(fs::exists(file));
    // Neither operation followed the link to create its target.
    EXPECT_FALSE(fs::exists(sandbox / "nowhere"));
}

TEST_F(FileManager, FolderCopyIntoItselfIsRefused) {
    fs::create_directories(sandbox / "folder" / "sub");

    // The destination lies inside the source, so the copy would have to contain itself.
    expectFileSystemError(
        [&] { platform::copyItem(sandbox / "folder", sandbox / "folder" / "sub" / "x"); },
        std::errc::invalid_argument);
    // Trailing separators and a "." component must not hide that y lies directly inside folder.
    expectFileSystemError([&] { platform::copyItem(sandbox / "folder/", sandbox / "folder/./y"); },
                          std::errc::invalid_argument);
    // Nothing was created before refusing.
    EXPECT_TRUE(fs::is_empty(sandbox / "folder" / "sub"));
}

TEST_F(FileManager, FailedFolderCopyLeavesNothingBehind) {
    const fs::path source = sandbox / "source";
    fs::create_directories(source / "a");
    put(source / "a" / "file.txt");
    // A named pipe is an item kind the copy refuses with operation_not_supported.
    ASSERT_EQ(::mkfifo((source / "a" / "pipe").c_str(), 0600), 0);

    expectFileSystemError([&] { platform::copyItem(source, sandbox / "copy"); },
                          std::errc::operation_not_supported);
    // No partial copy remains after the failure.
    EXPECT_FALSE(fs::exists(sandbox / "copy"));
}

TEST_F(FileManager, TrailingSeparatorActsOnTheLinkNotItsTarget) {
    const fs::path target = sandbox / "target";
    fs::create_directories(target);
    put(target / "keep.txt");
    fs::create_directory_symlink(target, sandbox / "link");

    // With a trailing separator the system would resolve the link to its folder; here the link
    // itself is copied.
    platform::copyItem(sandbox / "link/", sandbox / "copied/");
    EXPECT_TRUE(fs::is_symlink(sandbox / "copied"));

    // Removing "link/" removes only the link; the target folder and its file stay.
    platform::removeItem(sandbox / "link/");
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox / "link")));
    EXPECT_TRUE(fs::exists(target / "keep.txt"));
}

TEST_F(FileManager, MissingItemsAndFoldersFailToRemoveOrRead) {
    expectFileSystemError([&] { platform::removeItem(sandbox / "missing"); },
                          std::errc::no_such_file_or_directory);
    // An empty path counts as missing rather than as the current folder.
    expectFileSystemError([&] { platform::removeItem(""); }, std::errc::no_such_file_or_directory);
    expectFileSystemError([&] { platform::readFileContents(sandbox); }, std::errc::is_a_directory);
    EXPECT_TRUE(fs::exists(sandbox));
}

TEST(FileManagerRemoval, RefusesTheRootAndPathsEndingInDotsByTheirTextAlone) {
    struct Case {
        const char* path;
        bool refused;
    };
    // Refused paths are those that, read as text, name the root or end in "." or "..". "/a/b/../c"
    // ends in an ordinary name and is allowed, while "/..a", "..." and ".hidden" are ordinary
    // names that only start with dots. The empty path is not refused here.
    const Case cases[] = {
        {"/", true},          {"//", true},         {"/.", true},        {"/a/..", true},
        {"/../..", true},     {"/./", true},        {".", true},         {"./", true},
        {"..", true},         {"a/..", true},       {"a/b/../..", true}, {"job/../", true},
        {"/a/./b/..", true},  {"/a/b/../c", false}, {"/a", false},       {"a", false},
        {"a/b/", false},      {"/..a", false},      {"...", false},      {".hidden", false},
        {"/tmp/work", false}, {"", false},
    };
    for (const Case& c : cases) {
        // The quotes make an empty path visible in the failure message.
        EXPECT_EQ(platform::isRefusedForRemoval(c.path), c.refused) << '"' << c.path << '"';
    }
}

// Run against the real file system only in a child whose root is a scratch folder: were the
// guard to fail, the removal would empty that folder and nothing else.
TEST(FileManagerRemoval, RemovalsOfTheRootAndOfDotPathsTouchNothing) {
    const fs::path root = test_files::sandbox() / "root";
    fs::create_directories(root / "job" / "inner");
    put(root / "job" / "inner" / "a.txt");
    put(root / "keep.txt");

    // The lambda runs in the child with its root at the scratch folder, so "/" inside it is that
    // folder.
    const std::string outcome = child_process::run({.root = root}, [] {
        const std::vector<fs::path> kept = {"/job/inner/a.txt", "/keep.txt"};
        const auto lost = [&]() -> std::string {
            for (const fs::path& path : kept) {
                if (!fs::exists(path)) {
                    return path.string() + " is gone";
                }
            }
            return "";
        };
        struct Case {
            const char* currentFolder;
            const char* path;
        };
        // The current folder is set so each relative path also names the root or a folder holding
        // it: "../.." from /job/inner is "/", and "inner/.." from /job is /job.
        const Case cases[] = {{"/", "/"},           {"/", "//"},     {"/", "/."},
                              {"/", "/job/.."},     {"/job", "."},   {"/", "job/.."},
                              {"/job", "inner/.."}, {"/job", "../"}, {"/job/inner", "../.."}};
        for (const Case& c : cases) {
            fs::current_path(c.currentFolder);
            const std::string where = std::string(c.path) + " from " + c.currentFolder + ": ";
            try {
                platform::removeItem(c.path);
                return where + "removeItem did not refuse";
            } catch (const platform::FileSystemError& error) {
                // A refusal must come as operation_not_permitted; any other error means something
                // besides the guard stopped the removal.
                if (error.code() != std::errc::operation_not_permitted) {
                    return where + error.localizedDescription();
                }
            }
            // The variant that returns an error instead of throwing must refuse the same way.
            if (platform::removeItemIfPresent(c.path) != std::errc::operation_not_permitted) {
                return where + "removeItemIfPresent did not refuse";
            }
            // Checked after every case, so the first removal that reached files is the one named.
            if (std::string gone = lost(); !gone.empty()) {
                return where + gone;
            }
        }
        fs::current_path("/");
        // "/job/inner/" ends in an ordinary name, so it is removed, and its sibling keep.txt must
        // stay.
        platform::removeItem("/job/inner/");
        return std::string(fs::exists("/job/inner") || !fs::exists("/keep.txt")
                               ? "a plain folder was not removed alone"
                               : "");
    });
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(fs::exists(root / "keep.txt"));
}

// Every item below `folder` with a file's content, links not followed.
std::map<std::string, std::string> everythingBelow(const fs::path& folder) {
    std::map<std::string, std::string> items;
    // The recursive iterator does not follow links to folders by default, so a link is listed but
    // not entered.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Non-files map to empty text, so only the set of names and the files' content are
        // compared.
        items[item.path().string()] =
            item.is_regular_file() ? test_files::contentOf(item.path()) : std::string();
    }
    return items;
}

// The system reads a path up to its first NUL: "/\0x" is the root to it, and "/job/..\0" the
// folder above "job". Each operation refuses such a path before the system sees it, so nothing
// changes. Run in a child whose root is a scratch folder, the worst a fault could empty.
TEST(FileManagerNulBytes, PathsHoldingANulAreRefusedAndTouchNothing) {
    using namespace std::string_literals;
    const fs::path root = test_files::sandbox() / "root";
    fs::create_directories(root / "job");
    put(root / "job" / "a.txt", "kept");
    put(root / "keep.txt", "kept");

    const std::string outcome = child_process::run({.root = root}, [] {
        // A snapshot of the whole child root, compared after each case to show nothing changed.
        const auto before = everythingBelow("/");
        const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
        struct Case {
            const char* trace;
            std::function<void()> operation;
        };
        // The s suffix makes std::string literals that keep the embedded NUL and what follows it;
        // a plain char pointer would end at the NUL.
        const Case cases[] = {
            {"remove the root", [] { platform::removeItem("/\0x"s); }},
            {"remove the folder above", [] { platform::removeItem("/job/..\0"s); }},
            {"create", [] { platform::createFolder("/job/new\0x"s); }},
            {"read", [] { platform::readFileContents("/job/a.txt\0x"s); }},
            {"write", [&] { platform::writeFileContents("/job/a.txt\0x"s, bytes); }},
            {"copy from", [] { platform::copyItem("/job/a.txt\0x"s, "/job/copy"); }},
            {"copy to", [] { platform::copyItem("/job/a.txt", "/job/copy\0x"s); }},
            {"move from", [] { platform::moveItem("/job/a.txt\0x"s, "/job/moved"); }},
            {"move to", [] { platform::moveItem("/job/a.txt", "/job/moved\0x"s); }},
            {"write atomically", [] { platform::writeFileAtomically("/job/a.txt\0x"s, "new"); }},
            {"write in pieces", [] { platform::AtomicFileWriter("/job/a.txt\0x"s).commit(); }},
            {"copy atomically from",
             [] { platform::copyFileAtomically("/job/a.txt\0x"s, "/job/copy"); }},
            {"copy atomically to",
             [] { platform::copyFileAtomically("/job/a.txt", "/job/copy\0x"s); }},
        };
        for (const Case& c : cases) {
            try {
                c.operation();
                return std::string(c.trace) + ": not refused";
            } catch (const platform::FileSystemError& error) {
                // invalid_argument marks a refusal by the text; any other error means the system
                // was reached.
                if (error.code() != std::errc::invalid_argument) {
                    return std::string(c.trace) + ": " + error.localizedDescription();
                }
            }
            if (everythingBelow("/") != before) {
                return std::string(c.trace) + ": the files changed";
            }
        }
        // These two report through their return values instead of throwing.
        if (platform::removeItemIfPresent("/\0x"s) != std::errc::invalid_argument ||
            !platform::isRefusedForRemoval("/tmp/x\0"s)) {
            return std::string("a removal that cannot fail did not refuse");
        }
        // Lookups must answer as if the item were absent: false and no date.
        if (platform::itemExists("/job/a.txt\0x"s) ||
            platform::itemModificationDate("/job/a.txt\0x"s)) {
            return std::string("a path holding a NUL was looked at");
        }
        return everythingBelow("/") == before ? std::string() : std::string("the files changed");
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(test_files::contentOf(root / "job" / "a.txt"), "kept");
}

// The root under another name: a bind mount of "/", made in the child's own mount namespace.
// Removing it, or a folder holding it, must never reach the root's files: the removal refuses it
// with nothing removed, or stops where it meets it, and names it.
TEST(FileManagerRemoval, TheRootUnderAnotherNameIsNeitherRemovedNorEntered) {
    const fs::path root = test_files::sandbox() / "root";
    fs::create_directories(root / "job" / "root");
    put(root / "job" / "a.txt");
    put(root / "keep.txt", "kept");

    const std::string outcome = child_process::run({.root = root}, [] {
        struct stat top {};
        struct stat bound {};
        // The bind works only where the child may mount. Matching device and inode numbers show
        // that /job/root really is the root.
        if (::mount("/", "/job/root", nullptr, MS_BIND, nullptr) != 0 || ::stat("/", &top) != 0 ||
            ::stat("/job/root", &bound) != 0 || top.st_ino != bound.st_ino ||
            top.st_dev != bound.st_dev) {
            return std::string("could not bind the root at /job/root");
        }
        const auto before = everythingBelow("/");
        struct Case {
            const char* path;
            bool nothingRemoved;
        };
        // The first two cases name the bound root itself and must remove nothing. /job holds it,
        // so a.txt may go, but the removal must stop at root.
        const Case cases[] = {{"/job/root", true}, {"/job/root/", true}, {"/job", false}};
        for (const Case& c : cases) {
            const std::string where = std::string(c.path) + ": ";
            if (c.nothingRemoved &&
                platform::removeItemIfPresent(c.path) != std::errc::operation_not_permitted) {
                return where + "removeItemIfPresent did not refuse";
            }
            try {
                platform::removeItem(c.path);
                return where + "removeItem did not refuse";
            } catch (const platform::FileSystemError& error) {
                // The error must name the bound root, where the removal stopped.
                if (error.code() != std::errc::operation_not_permitted ||
                    error.path() != "/job/root") {
                    return where + error.localizedDescription();
                }
            }
            // /job/root/keep.txt is the root's keep.txt seen through the bind, and both must still
            // exist.
            if (test_files::contentOf("/keep.txt") != "kept" || !fs::exists("/job/root/keep.txt")) {
                return where + "the root's files are gone";
            }
            // The whole tree is compared only for the cases that must remove nothing.
            if (c.nothingRemoved && everythingBelow("/") != before) {
                return where + "something was removed";
            }
        }
        return std::string();
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(test_files::contentOf(root / "keep.txt"), "kept");
}

// Makes `depth` folders "d", each inside the one before, below a new folder `top`, one name at a
// time as no path that long could be given, with a file and a link to `outside` in the deepest.
bool makeDeepTree(const fs::path& top, int depth, const fs::path& outside) {
    // Returns false if top already existed, so the tree is always built from scratch.
    if (!fs::create_directory(top)) {
        return false;
    }
    // Each level is created and opened relative to the folder above it, so no path given to the
    // system grows with the depth.
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && folder >= 0; ++level) {
        const int inner = ::mkdirat(folder, "d", 0755) == 0
                              ? ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                              : -1;
        ::close(folder);
        // The outer descriptor is closed before descending, so at most two are open at once.
        folder = inner;
    }
    if (folder < 0) {
        return false;
    }
    const int file = ::openat(folder, "f.jpg", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    // The link is absolute and points outside the tree, so a removal that followed it would delete
    // kept.txt.
    const bool made = file >= 0 && ::symlinkat(outside.c_str(), folder, "out") == 0;
    ::close(file);
    ::close(folder);
    return made;
}

// The sanitizers reserve more address space than any bound leaves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space the process holds now, in bytes.
rlim_t addressSpaceInUse() {
    // The first field of /proc/self/statm is the total program size in pages.
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // If the read fails, pages stays 0 and the limit becomes just the headroom added by the
        // caller.
        static_cast<void>(std::fscanf(statm, "%lu", &pages));
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// Soft and hard limits are set to the same value.
bool limit(int resource, rlim_t value) {
    const struct rlimit bound = {value, value};
    return ::setrlimit(resource, &bound) == 0;
}

// Gives the calling child a file system in memory of its own at `folder`, gone with the child:
// there a folder is removed at once, where a disk may make each removal wait some milliseconds
// (ext4 mounted with discard), so the deepest trees take a second, not minutes. A child that
// may not mount one (not root) uses the folder as it is.
void mountInMemoryIfAllowed(const fs::path& folder) {
    // Each step runs only if the one before succeeded: first a private mount namespace, then
    // propagation made private so the tmpfs does not show outside, then the mount itself. Any
    // failure is ignored, and the disk folder is used as it is.
    static_cast<void>(::unshare(CLONE_NEWNS) == 0 &&
                      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                      ::mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) == 0);
}

// A tree of any depth, left by an older version or made by the user, goes whole as `rm -r`
// removes it: with far fewer files open than a session may have and memory that grows with the
// depth alone, never following the link inside out of the tree.
TEST(FileManagerRemoval, AFolderOfAnyDepthGoesWholeWithFewFilesOpenAndLittleMemory) {
    const fs::path scratch = test_files::sandbox() / "scratch";
    fs::create_directory(scratch);
    // At 32,000 levels, the "d/" components alone make a 64,000-byte path, far beyond what one
    // path may hold, so the removal cannot work from full paths.
    for (const int depth : {1, 1'100, 8'000, 32'000}) {
        SCOPED_TRACE(depth);
        const std::string outcome = child_process::run({}, [&] {
            mountInMemoryIfAllowed(scratch);
            const fs::path outside = scratch / "outside";
            fs::create_directories(outside);
            put(outside / "kept.txt", "kept");
            if (!makeDeepTree(scratch / "deep", depth, outside)) {
                return std::string("could not make the tree");
            }
            // 256 open files is far below the depth, so a removal holding one descriptor per level
            // would fail.
            if (!limit(RLIMIT_NOFILE, 256)) {
                return std::string("could not limit the open files");
            }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // 128 << 20 = 134,217,728 bytes of headroom above current use bounds the memory the
            // removal may take.
            if (!limit(RLIMIT_AS, addressSpaceInUse() + (rlim_t{128} << 20))) {
                return std::string("could not limit the address space");
            }
#endif
            platform::removeItem(scratch / "deep");
            // One entry left means only outside remains, and its file's content shows the link was
            // removed, not followed.
            return std::string(test_files::entriesIn(scratch) != 1 ? "the tree is left"
                               : test_files::contentOf(outside / "kept.txt") != "kept"
                                   ? "the link was followed"
                                   : "");
        });
        EXPECT_EQ(outcome, "");
        EXPECT_FALSE(fs::exists(scratch / "deep"));
    }
}

TEST_F(FileManager, ModificationDateIsTheItemsOwnALinkNotFollowed) {
    const fs::path file = put(sandbox / "plan.orb");
    // The first entry is the access time, left alone by UTIME_OMIT. The second is the modification
    // time, where 250,000,000 ns gives the .25 expected below.
    const timespec fileTimes[2] = {{0, UTIME_OMIT}, {1'600'000'000, 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), fileTimes, 0), 0);
    fs::create_symlink(file, sandbox / "link");
    const timespec linkTimes[2] = {{0, UTIME_OMIT}, {1'500'000'000, 0}};
    // AT_SYMLINK_NOFOLLOW stamps the link itself, so its time differs from its target's.
    ASSERT_EQ(::utimensat(AT_FDCWD, (sandbox / "link").c_str(), linkTimes, AT_SYMLINK_NOFOLLOW), 0);

    EXPECT_DOUBLE_EQ(platform::itemModificationDate(file)->unixSeconds(), 1'600'000'000.25);
    EXPECT_DOUBLE_EQ(platform::itemModificationDate(sandbox / "link")->unixSeconds(),
                     1'500'000'000);
    EXPECT_EQ(platform::itemModificationDate(sandbox / "missing"), std::nullopt);
    // An empty path yields no date rather than the current folder's.
    EXPECT_EQ(platform::itemModificationDate(""), std::nullopt);
}

TEST_F(FileManager, MoveAcrossFileSystemsCopiesThenRemoves) {
    // The test is skipped unless this folder is on a different device from the sandbox and is
    // writable.
    const fs::path other = "/dev/shm";
    struct stat here {};
    struct stat there {};
    if (::stat(sandbox.c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || ::access(other.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system at " << other;
    }
    const fs::path source = sandbox / "package";
    fs::create_directories(source);
    put(source / "project.moc", "{}");
    // The process id keeps concurrent runs from sharing a name, and leftovers of an earlier run
    // are removed first.
    const fs::path target = other / ("orbin-move-test-" + std::to_string(::getpid()));
    fs::remove_all(target);

    // The two paths are on different devices, so no rename can move the package; it must be copied
    // and the source removed.
    platform::moveItem(source, target);

    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::file_size(target / "project.moc"), 2u);
    fs::remove_all(target);
}

}  // namespace
