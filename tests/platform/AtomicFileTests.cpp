/*
 * Tests the atomic write helpers: writeFileAtomically for a whole buffer, AtomicFileWriter for
 * bytes written in pieces and then committed, and copyFileAtomically with an optional check of the
 * finished copy. Each test writes into the sandbox folder, then reads back the target's content,
 * its permission bits and the number of entries beside it. A temporary left behind after a success
 * or a failure therefore shows up as an extra entry. Failures in the final rename and names close
 * to the length limit are tested in the target's own folder, where the temporary sits.
 */
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileSystemError.h"
#include "platform/foundation/UnicodeText.h"
#include "support/FileTestHelpers.h"

namespace {

namespace fs = std::filesystem;

using test_files::contentOf;
using test_files::entriesIn;
using test_files::sandbox;

TEST(AtomicFile, NewFileGetsTheContentAndTheUsualPermissions) {
    // Fixing the mask at 022 makes the expected permissions known: 0666 with the 022 bits cleared
    // is 0644. The old mask is put back right after the write so later tests see it unchanged.
    const mode_t previousMask = ::umask(022);
    const fs::path path = sandbox() / "project.moc";
    // 5 * 1024 * 1024 = 5,242,880 bytes, large enough that the check below shows the whole buffer
    // arrived, not just a first part.
    const std::string big(5 * 1024 * 1024, 'x');

    platform::writeFileAtomically(path, big);
    ::umask(previousMask);

    EXPECT_EQ(contentOf(path), big);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
    // One entry means the temporary was renamed into place and nothing else remains beside the
    // file.
    EXPECT_EQ(entriesIn(sandbox()), 1);
}

TEST(AtomicFile, ReplacingKeepsTheOldFilesPermissions) {
    const fs::path path = sandbox() / "notes.txt";
    platform::writeFileAtomically(path, "old");
    // Changing the mode after the first write makes 0640 differ from what a new file would get, so
    // the next check can tell kept permissions from fresh ones.
    fs::permissions(path, fs::perms(0640));

    platform::writeFileAtomically(path, "new");

    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
}

TEST(AtomicFile, FailureLeavesTheOldContentAndNoTemporary) {
    // A folder in the way makes the final rename fail after the bytes were written.
    const fs::path occupied = sandbox() / "occupied";
    // The nested entry makes the folder non-empty, so the rename onto it cannot replace it; after
    // the failure the folder and its contents must still be there.
    fs::create_directories(occupied / "inside");
    EXPECT_THROW(platform::writeFileAtomically(occupied, "replacement"), platform::FileSystemError);
    EXPECT_TRUE(fs::is_directory(occupied / "inside"));
    // Only the occupied folder remains, so the temporary written beside it was removed when the
    // rename failed.
    EXPECT_EQ(entriesIn(sandbox()), 1);

    // Here the failure comes earlier, when no temporary can be created in a folder that does not
    // exist.
    const fs::path missingFolder = sandbox() / "missing" / "file.txt";
    try {
        platform::writeFileAtomically(missingFolder, "x");
        ADD_FAILURE() << "writing into a missing folder succeeded";
    } catch (const platform::FileSystemError& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        // The description has to contain the full path that was asked for.
        EXPECT_NE(error.localizedDescription().find(missingFolder.string()), std::string::npos);
    }
    // The writer must not create missing folders on its way.
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}

TEST(AtomicFileWriter, PiecesAppearTogetherOnlyOnCommit) {
    const fs::path path = sandbox() / "photo.jpg";
    platform::writeFileAtomically(path, "old");
    {
        // This writer goes out of scope at the closing brace without a commit, and its bytes must
        // vanish with it.
        platform::AtomicFileWriter unfinished(path);
        unfinished.write("part");
        EXPECT_EQ(contentOf(path), "old");
    }
    // The target still holds the old bytes after the writer is destroyed, and the count of one
    // shows its temporary is gone.
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entriesIn(sandbox()), 1);

    platform::AtomicFileWriter writer(path);
    writer.write("new ");
    writer.write("photo");
    // Permissions set before the commit are the ones the replaced file ends up with, as checked
    // below.
    writer.setPermissions(0600);
    // Only what is visible afterwards is checked here, not whether the data reached the disk.
    writer.commit(platform::AtomicFileWriter::Durability::unflushed);
    EXPECT_EQ(contentOf(path), "new photo");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
    EXPECT_EQ(entriesIn(sandbox()), 1);
}

// A copy bigger than one piece replaces the old file whole; a copy that cannot finish leaves the
// old file (or folder) untouched and nothing beside it.
TEST(AtomicFile, ACopyReplacesWholeOrNotAtAll) {
    const fs::path out = sandbox() / "out";
    fs::create_directory(out);
    const fs::path package =
        test_files::put(sandbox() / "package.orb", std::string(3 * 1024 * 1024 + 7, 'p'));
    const fs::path saved = test_files::put(out / "saved.orb", "the user's file");

    platform::copyFileAtomically(package, saved);
    EXPECT_EQ(contentOf(saved), contentOf(package));
    EXPECT_EQ(entriesIn(out), 1);

    // The original text is put back so each failure below can be checked against it.
    test_files::put(saved, "the user's file");
    test_files::expectFileSystemError(
        [&] { platform::copyFileAtomically(sandbox() / "missing.orb", saved); },
        std::errc::no_such_file_or_directory);
    // A folder given as the source is refused with is_a_directory.
    test_files::expectFileSystemError([&] { platform::copyFileAtomically(out, saved); },
                                      std::errc::is_a_directory);
    fs::create_directories(out / "folder" / "inside");
    // A non-empty folder as the target cannot be replaced; it must survive with its contents.
    test_files::expectFileSystemError(
        [&] { platform::copyFileAtomically(package, out / "folder"); }, std::errc::is_a_directory);
    EXPECT_EQ(contentOf(saved), "the user's file");
    EXPECT_TRUE(fs::is_directory(out / "folder" / "inside"));
    // The two entries are saved.orb and folder, with no temporary left by any of the three
    // failures.
    EXPECT_EQ(entriesIn(out), 2);
}

// The check sees the complete copy before it replaces anything; a copy it refuses goes.
TEST(AtomicFile, ACheckedCopyReplacesOnlyOnceTheCheckPasses) {
    const fs::path out = sandbox() / "out";
    fs::create_directory(out);
    const std::string bytes(2 * 1024 * 1024 + 3, 'p');
    const fs::path package = test_files::put(sandbox() / "package.orb", bytes);
    const fs::path saved = test_files::put(out / "saved.orb", "the user's file");

    std::string checked;
    EXPECT_THROW(platform::copyFileAtomically(package, saved,
                                              [&](const fs::path& copy) {
                                                  checked = contentOf(copy);
                                                  EXPECT_EQ(contentOf(saved), "the user's file");
                                                  throw std::runtime_error("damaged");
                                              }),
                 std::runtime_error);
    // The check saw every byte, so it runs after the copy is complete, not partway through.
    EXPECT_EQ(checked, bytes);
    EXPECT_EQ(contentOf(saved), "the user's file");
    EXPECT_EQ(entriesIn(out), 1) << "no copy left behind";

    // A check that returns normally lets the copy replace saved.
    platform::copyFileAtomically(package, saved, [](const fs::path&) {});
    EXPECT_EQ(contentOf(saved), bytes);
    EXPECT_EQ(entriesIn(out), 1);
}

// A file of any name a folder takes is written by every writer, its old content replaced: the
// temporary beside it, named after the start of its name, fits too and goes.
TEST(AtomicFile, AFileOfAnyNameLengthIsReplacedWhole) {
    const fs::path out = sandbox() / "out";
    fs::create_directory(out);
    const fs::path source = test_files::put(sandbox() / "source", "copied");
    // The writer road needs an open descriptor of the folder, since that constructor takes the
    // folder and a name relative to it.
    const int folder = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    struct Road {
        const char* trace;
        std::function<void(const fs::path&)> write;
        std::string content;
    };
    const Road roads[] = {
        {"bytes", [](const fs::path& to) { platform::writeFileAtomically(to, "written"); },
         "written"},
        {"copy", [&](const fs::path& to) { platform::copyFileAtomically(source, to); }, "copied"},
        {"pieces in an open folder",
         [&](const fs::path& to) {
             // The target is named relative to the open folder, with the full path given
             // alongside.
             platform::AtomicFileWriter writer(folder, to.filename().native(), to);
             const std::string temporary = writer.temporaryPath().filename();
             // The temporary is named after the start of the target's name, so for a target near
             // NAME_MAX bytes it must be shortened to fit.
             EXPECT_LE(temporary.size(), std::size_t{NAME_MAX});
             // Equality with its repaired form shows the shortened name is still valid UTF-8 and
             // was not cut inside a multi-byte character.
             EXPECT_EQ(platform::repairedUTF8(temporary), temporary) << "cut inside a character";
             writer.write("pieces");
             writer.commit();
         },
         "pieces"},
    };
    // Every name is written by each of the three roads.
    for (const std::string& name : test_files::longFileNames()) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes, " + road.trace);
            // A file with old content exists first, so each road replaces a file rather than
            // creating one.
            const fs::path to = test_files::put(out / name, "old");
            road.write(to);
            EXPECT_EQ(contentOf(to), road.content);
            EXPECT_EQ(entriesIn(out), 1);
            // Removed so the next round starts from an empty folder and the count of one keeps its
            // meaning.
            fs::remove(to);
        }
    }
    ::close(folder);
}

}  // namespace
