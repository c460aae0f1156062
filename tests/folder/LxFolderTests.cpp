/*
 * Tests the folder and file wrappers inside a sandbox: where temporary files and standard folders
 * resolve, how system folders refuse deletion and moves yet still report that they exist, how
 * child and file names are kept inside their folder, and how creation and removal behave on odd or
 * dangerous paths. Tests that depend on permissions or on the file-system root run their action in
 * a child process, either as an unprivileged user or with a scratch folder as root. The child
 * reports back through a returned string that is empty when every check passed.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LxLog/Log.h"
#include "folder/ItemRemoval.h"
#include "folder/LxFolder.h"
#include "platform/foundation/FileSystemError.h"
#include "support/ChildProcess.h"
#include "support/FileTestHelpers.h"
#include "support/ScopedEnvironment.h"
#include "utility/LxError.h"
#include "utility/LxFileHelper.h"

namespace {

namespace fs = std::filesystem;

class LxFolderTest : public testing::Test {
protected:
    // Every path the tests build lies under this sandbox.
    const fs::path sandbox = test_files::sandbox();

    // Fails when the action returns normally; an exception other than LxError escapes and fails
    // the test.
    static void expectRefusal(const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no refusal";
        } catch (const LxError& error) {
            EXPECT_EQ(error.localizedDescription(), message);
        }
    }
};

TEST_F(LxFolderTest, TemporaryFilesAreFreshNamesInThePrivateFolder) {
    struct Case {
        std::optional<std::string_view> extension;
        std::size_t length;
        const char* suffix;
    };
    // Nullopt and an empty extension add nothing; one leading dot is added if missing, so "orb"
    // and ".orb" give the same suffix, while "..orb" is kept whole: 36 + 5 = 41 characters.
    const Case cases[] = {
        {std::nullopt, 36, ""}, {"", 36, ""},           {"orb", 40, ".orb"},
        {".orb", 40, ".orb"},   {"..orb", 41, "..orb"},
    };
    const LxFolder temporary = LxFolder::tmpFolder();
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.value_or("(none)"));
        const LxFile file = LxFolder::temporaryFile(c.extension);
        const std::string name = file.fileName();
        EXPECT_EQ(name.size(), c.length);
        EXPECT_TRUE(name.ends_with(c.suffix));
        // The 36-character stem contains no lowercase a to f.
        EXPECT_EQ(name.substr(0, 36).find_first_of("abcdef"), std::string::npos);
        EXPECT_EQ(fs::path(file.pathString()).parent_path(), temporary.pathString());
        // Only a name is made; nothing is created on disk.
        EXPECT_FALSE(file.exists());
        // Stems are distinct across all five calls.
        EXPECT_TRUE(names.insert(name.substr(0, 36)).second);
    }
    // The private folder lies directly inside the sandbox and is a real directory.
    EXPECT_EQ(fs::path(temporary.pathString()).parent_path(), sandbox);
    EXPECT_TRUE(fs::is_directory(temporary.url()));
}

TEST_F(LxFolderTest, SystemFoldersRefuseDeleteAndMoveButCopy) {
    const LxFolder temporary = LxFolder::tmpFolder();
    temporary.file("inside.txt").write("kept");

    // Deletion and both forms of move are refused with a message, and the contents stay.
    expectRefusal([&] { temporary.delete_(); }, "System folder can't be deleted");
    expectRefusal([&] { temporary.move(sandbox / "moved"); }, "System folder can't be moved");
    expectRefusal([&] { temporary.move(LxFolder(sandbox / "moved", false)); },
                  "System folder can't be moved");
    EXPECT_EQ(temporary.file("inside.txt").read(), "kept");
    EXPECT_FALSE(fs::exists(sandbox / "moved"));

    // Copying a system folder is allowed and brings its contents along.
    temporary.copy(LxFolder(sandbox / "copied", false));
    EXPECT_EQ(LxFile(sandbox / "copied" / "inside.txt").read(), "kept");
}

TEST_F(LxFolderTest, TheSystemFlagIsTheOneGivenNeverInherited) {
    const LxFolder temporary = LxFolder::tmpFolder();

    // A child made with false is an ordinary folder that is really created and deleted.
    const LxFolder work = temporary.child("work", false);
    EXPECT_FALSE(work.isSystem());
    EXPECT_FALSE(work.exists());
    work.createIfNotExist();
    EXPECT_TRUE(work.exists());
    work.delete_();
    EXPECT_FALSE(fs::exists(work.url()));

    // A child marked system reports that it exists without being on disk; create and
    // createIfNotExist leave it absent, and deletion is refused.
    const LxFolder pretended = temporary.child("never-made", true);
    EXPECT_TRUE(pretended.exists());
    pretended.create();
    pretended.createIfNotExist();
    EXPECT_FALSE(fs::exists(pretended.url()));
    expectRefusal([&] { pretended.delete_(); }, "System folder can't be deleted");

    const LxFolder inbox = LxFolder::inboxFolder();
    EXPECT_TRUE(inbox.isSystem());
    // The inbox is a system folder named Inbox directly under the documents folder.
    EXPECT_EQ(inbox.folderName(), "Inbox");
    EXPECT_EQ(inbox.url(), LxFolder::documentFolder().url() / "Inbox/");
}

TEST_F(LxFolderTest, ChildrenAreFoldersFilesAreNotAndNeitherLeavesTheFolder) {
    const LxFolder root(sandbox / "root", false);
    // Folder URLs end in a slash; pathString and file URLs do not.
    EXPECT_EQ(root.url().native(), (sandbox / "root/").native());
    EXPECT_EQ(root.pathString(), (sandbox / "root").native());
    EXPECT_EQ(root.folderName(), "root");

    EXPECT_EQ(root.child("Photo", false).url().native(), (sandbox / "root/Photo/").native());
    EXPECT_EQ(root.file("Photo").url().native(), (sandbox / "root/Photo").native());
    // A leading slash and ".." steps are resolved inside the folder: an absolute name lands under
    // root, and "../../x.jpg" climbs no higher than root.
    EXPECT_EQ(root.file("/etc/passwd").pathString(), (sandbox / "root/etc/passwd").native());
    EXPECT_EQ(root.file("../../x.jpg").pathString(), (sandbox / "root/x.jpg").native());
    EXPECT_EQ(root.child("a/../b", false).url().native(), (sandbox / "root/b/").native());
}

// A name that leaves nothing inside would give the folder itself or its parent, and a NUL the
// part of the name before it; deleting such a child would remove the folder. Each is refused,
// for a system folder too, and the system folder and its parent survive the attempt.
TEST_F(LxFolderTest, NamesThatLeaveNothingInsideAreRefused) {
    using namespace std::string_literals;
    const fs::path home = sandbox / "home";
    fs::create_directories(home / "Documents");
    test_files::put(home / "Documents" / "plan.orb");
    ScopedEnvironment environment;
    environment.set("HOME", home.string());
    environment.set("XDG_CONFIG_HOME", (home / ".config").string());
    const LxFolder documents = LxFolder::documentFolder();
    ASSERT_EQ(documents.url(), home / "Documents/");

    // Each name resolves to the folder itself or its parent, or is cut short at a NUL.
    for (const std::string& name :
         {""s, "."s, ".."s, "/"s, "//"s, "a/.."s, "./."s, "a/../.."s, "\0"s, "\0x"s, "..\0"s}) {
        SCOPED_TRACE(Log::escaped(name));
        // Three removals, each of which must fail with invalid_argument: a child folder and a file
        // of the system documents folder, and a child of an ordinary folder.
        for (const auto& remove : std::initializer_list<std::function<void()>>{
                 [&] { documents.child(name, false).delete_(); },
                 [&] { documents.file(name).delete_(); },
                 [&] { LxFolder(home, false).child(name, false).delete_(); }}) {
            test_files::expectFileSystemError(remove, std::errc::invalid_argument);
        }
        // The documents folder and its file survive every attempt.
        EXPECT_TRUE(fs::exists(home / "Documents" / "plan.orb"));
    }
}

TEST_F(LxFolderTest, CreationIsSilentAndIdempotent) {
    const LxFolder nested(sandbox / "a" / "b" / "c", false);
    nested.create();
    nested.create();
    nested.createIfNotExist();
    EXPECT_TRUE(fs::is_directory(nested.url()));

    test_files::put(sandbox / "taken");
    const LxFolder blocked(sandbox / "taken", false);
    // A file at the path makes creation a silent no-op; exists then answers true because of the
    // file.
    blocked.create();
    blocked.createIfNotExist();
    EXPECT_TRUE(blocked.exists());  // the file answers
    EXPECT_TRUE(fs::is_regular_file(sandbox / "taken"));
}

// Permissions do not bind root, so the attempt runs as an unprivileged user.
TEST_F(LxFolderTest, CreationWithoutPermissionIsDropped) {
    const fs::path locked = sandbox / "locked";
    fs::create_directories(locked);
    // The folder is handed to the unprivileged user before its write permission is taken away.
    child_process::handToUnprivilegedChild(sandbox, locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);

    const LxFolder inside(locked / "work", false);
    // The child returns an empty string only when create neither threw nor made the folder.
    EXPECT_EQ(child_process::run({.unprivileged = true},
                                 [&] {
                                     inside.create();
                                     return inside.exists() ? "the folder was made" : "";
                                 }),
              "");
    EXPECT_FALSE(fs::exists(locked / "work"));
    // Write permission is given back so the sandbox can be removed afterwards.
    fs::permissions(locked, fs::perms::owner_all);
}

// Each removal of the root, of a path ending in "." or "..", or of a path holding a NUL (which
// the system would read up to the NUL: "/\0x" as the root) is refused and leaves the files there.
// Run only in a child whose root is a scratch folder, the worst a fault could remove.
TEST_F(LxFolderTest, RemovalsOfTheRootAndOfDotPathsAreRefused) {
    using namespace std::string_literals;
    const fs::path root = sandbox / "root";
    fs::create_directories(root / "job");
    test_files::put(root / "job" / "a.txt");

    // Runs in a child whose root is the scratch folder; it returns a description of the first
    // broken case, or an empty string.
    const std::string outcome = child_process::run({.root = root}, [] {
        // Relative cases such as "." and ".." resolve against /job inside the child.
        fs::current_path("/job");
        struct Case {
            std::string path;
            std::errc refusal;
        };
        const Case cases[] = {
            {"/", std::errc::operation_not_permitted},
            {"//", std::errc::operation_not_permitted},
            {"/.", std::errc::operation_not_permitted},
            {"/job/..", std::errc::operation_not_permitted},
            {".", std::errc::operation_not_permitted},
            {"../job/.", std::errc::operation_not_permitted},
            {"..", std::errc::operation_not_permitted},
            {"./", std::errc::operation_not_permitted},
            {"/\0x"s, std::errc::invalid_argument},
            {"/\0"s, std::errc::invalid_argument},
            {"/job/..\0"s, std::errc::invalid_argument},
            {"..\0/x"s, std::errc::invalid_argument},
        };
        for (const Case& c : cases) {
            const std::string where = Log::escaped(c.path) + ": ";
            // LxFileHelper reports refusal by returning false instead of throwing.
            if (LxFileHelper::delete_(c.path)) {
                return where + "LxFileHelper answered true";
            }
            for (const auto& remove : std::initializer_list<std::function<void()>>{
                     [&] { LxFile(c.path).delete_(); },
                     [&] { LxFolder(c.path, false).delete_(); }}) {
                try {
                    remove();
                    return where + "a removal did not refuse";
                } catch (const platform::FileSystemError& error) {
                    // A refusal with another error code is reported with its description.
                    if (error.code() != c.refusal) {
                        return where + error.localizedDescription();
                    }
                }
            }
            // deleteIfPresent is tried as well, and then the file under /job must still be there.
            deleteIfPresent(LxFolder(c.path, false), "Failed to remove ");
            if (!fs::exists("/job/a.txt")) {
                return where + "the file is gone";
            }
        }
        return std::string();
    });
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(fs::exists(root / "job" / "a.txt"));
}

TEST_F(LxFolderTest, EmptyPathIsNeverTheCurrentFolder) {
    // An empty path is not taken as the current folder.
    const LxFolder empty("", false);
    EXPECT_TRUE(empty.url().empty());
    EXPECT_FALSE(empty.exists());
    EXPECT_THROW(empty.delete_(), platform::FileSystemError);
    // Under an empty folder path, a file name stays relative.
    EXPECT_EQ(empty.file("x").url(), "x");
}

TEST_F(LxFolderTest, StandardFoldersFollowTheUsersSettings) {
    const fs::path home = sandbox / "home";
    fs::create_directories(home / ".config");
    // The settings file moves the documents folder to Papiere under HOME.
    test_files::put(home / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n");
    ScopedEnvironment environment;
    environment.set("HOME", home.string());
    // With XDG_CONFIG_HOME unset, the settings are read from .config under HOME.
    environment.unset("XDG_CONFIG_HOME");
    environment.set("XDG_DATA_HOME", (sandbox / "data").string());
    environment.set("XDG_CACHE_HOME", (sandbox / "cache").string());

    struct Case {
        const char* name;
        LxFolder folder;
        fs::path expected;
    };
    const Case cases[] = {
        {"documents", LxFolder::documentFolder(), home / "Papiere/"},
        {"inbox", LxFolder::inboxFolder(), home / "Papiere/Inbox/"},
        {"library", LxFolder::libraryFolder(), home / ".local/"},
        {"application support", LxFolder::applicationSupportFolder(), sandbox / "data/"},
        {"caches", LxFolder::cacheFolder(), sandbox / "cache/"},
    };
    // Standard folders are system folders, so they report that they exist although nothing was
    // created.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.folder.url(), c.expected);
        EXPECT_TRUE(c.folder.isSystem());
        EXPECT_TRUE(c.folder.exists());
        EXPECT_FALSE(fs::exists(c.expected));
    }
}

}  // namespace
