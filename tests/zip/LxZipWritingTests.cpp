/*
 * Tests LxZip's archive writing: entry names, stored modification times, deflate flags, progress
 * reports, and that a failed write leaves the earlier destination untouched with nothing left
 * beside it. SetUp builds a fixed tree under a sandbox work folder. Each test calls zipFiles,
 * zipData or copyArchive and checks the result with Python's zipfile module or `unzip -t`, so the
 * checks do not rely on LxZip's own reader. entriesOf and namesOf turn that listing into one
 * string per entry. The folder-permission test packs in an unprivileged child process so that the
 * locks apply.
 */
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DateContext.h"
#include "support/ChildProcess.h"
#include "support/FileTestHelpers.h"
#include "zip/LxZip.h"
#include "zip/ZipTestSupport.h"
#include "zip/ZipUtilities.h"

namespace {

namespace fs = std::filesystem;

using test_files::contentOf;
using test_files::put;
using zip_test::quoted;
using zip_test::run;

// Each entry as python's zipfile reads it: "name|(y, m, d, h, min, s)|method|flags".
std::vector<std::string> entriesOf(const fs::path& archive) {
    // The script prints one line per entry in central directory order; the method is zipfile's
    // compression type number and the flags are the general-purpose bit field.
    const zip_test::CommandResult listing =
        run(std::string(zip_test::kPython) +
            " -c 'import sys, zipfile\n"
            "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
            "    print(f\"{i.filename}|{i.date_time}|{i.compress_type}|{i.flag_bits}\")' " +
            quoted(archive));
    // EXPECT rather than ASSERT because the helper returns a value; a failed listing still returns
    // what was printed, so the caller's comparison also fails.
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Splits the output on newlines and drops text after the last one, which is safe because print
    // ends every line with a newline; an archive with no entries gives an empty vector.
    for (std::size_t end; (end = listing.output.find('\n', start)) != std::string::npos;
         start = end + 1) {
        entries.push_back(listing.output.substr(start, end - start));
    }
    return entries;
}

std::vector<std::string> namesOf(const fs::path& archive) {
    std::vector<std::string> names;
    for (const std::string& entry : entriesOf(archive)) {
        // The name is everything before the first '|', so the entry names in these tests must not
        // contain one.
        names.push_back(entry.substr(0, entry.find('|')));
    }
    return names;
}

void setModificationTime(const fs::path& path, std::time_t unixSeconds) {
    // Access and modification times are both set to the same whole second, with zero nanoseconds.
    const struct timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class LxZipWritingTest : public testing::Test {
protected:
    // Two files share the name 42.jpg in different folders for the duplicate-name case; pack has a
    // nested sub-folder; empty and hollow hold folders but no files.
    void SetUp() override {
        fs::create_directories(work / "img");
        fs::create_directories(work / "other");
        fs::create_directories(work / "pack" / "sub");
        fs::create_directories(work / "empty");
        fs::create_directories(work / "hollow" / "a" / "b");
        put(work / "project.moc", "{\"Uid\":1}");
        put(work / "img" / "42.jpg", "jpeg 42");
        put(work / "other" / "42.jpg", "another 42");
        put(work / "pack" / "a.txt", "a");
        put(work / "pack" / "sub" / "b.txt", "b");
    }

    // The archive lies beside work, not inside it, so packing work never packs the archive; later
    // tests count exactly these two sandbox entries.
    const fs::path work = test_files::sandbox() / "w";
    const fs::path archive = test_files::sandbox() / "out.zip";
};

TEST_F(LxZipWritingTest, EntryNames) {
    struct Case {
        const char* trace;
        std::vector<fs::path> paths;
        std::vector<std::string> names;
    };
    const std::vector<std::string> packNames = {"pack/a.txt", "pack/sub/b.txt"};
    // A listed file becomes a flat entry named by its base name. A folder's files keep the
    // folder's name as a prefix, whether the folder is given with a trailing slash or through
    // "..". Folders themselves never become entries, and duplicate names are kept in the order
    // given.
    const Case cases[] = {
        {"plain files are flat",
         {work / "project.moc", work / "img/42.jpg"},
         {"project.moc", "42.jpg"}},
        {"a folder keeps its name", {work / "pack"}, packNames},
        {"a folder in folder form", {work / "pack/"}, packNames},
        {"a folder reached through ..", {work / "pack/sub/.."}, packNames},
        {"empty folders add nothing", {work / "empty", work / "hollow"}, {}},
        {"same names stay in order",
         {work / "img/42.jpg", work / "other/42.jpg"},
         {"42.jpg", "42.jpg"}},
        {"a file before a folder",
         {work / "project.moc", work / "pack"},
         {"project.moc", "pack/a.txt", "pack/sub/b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // Each case rewrites the same archive, so each listing reflects only that case.
        LxZip::zipFiles(c.paths, archive);
        EXPECT_EQ(namesOf(archive), c.names);
    }
}

// The system would list the work folder up to the NUL.
TEST_F(LxZipWritingTest, TheListOfFilesRefusesAPathHoldingANul) {
    // A C string API would stop at the NUL and see only the work folder.
    const fs::path hidden = work.native() + std::string(1, '\0') + "x";
    // Both the single-folder expansion and the list collection must throw rather than walk the
    // shortened path.
    EXPECT_THROW(ZipUtilities().expandDirectory(hidden), LxZipError);
    EXPECT_THROW(ZipUtilities().collectFilePaths({work / "project.moc", hidden}), LxZipError);
}

TEST_F(LxZipWritingTest, EntriesCarryTheLocalModificationTimeWithinTheFormatsRange) {
    // Pins the time zone and locale for this scope so the expected local wall-clock stamp is the
    // same on every machine.
    const platform::ScopedTimeZoneAndLocale berlin("Europe/Berlin", "de_DE");
    setModificationTime(work / "project.moc", 1704063598);  // 2023-12-31 23:59:58 in Berlin
    setModificationTime(work / "img/42.jpg", 0);            // 1970, before zip time began

    LxZip::zipFiles({work / "project.moc", work / "img/42.jpg"}, archive);

    const std::vector<std::string> entries = entriesOf(archive);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0], "project.moc|(2023, 12, 31, 23, 59, 58)|8|0");
    // The epoch lies before the earliest time a zip entry can store, so it is clamped to that
    // earliest value. Method 8 is deflate, and flags 0 mean no encryption and no data descriptor.
    EXPECT_EQ(entries[1], "42.jpg|(1980, 1, 1, 0, 0, 0)|8|0");
}

TEST_F(LxZipWritingTest, CompressionChoosesTheDeflateLevel) {
    // minizip records the level class in flag bits 1 and 2; every entry stays deflated.
    struct Case {
        LxZipCompression compression;
        const char* methodAndFlags;
    };
    // Flags 6 set bits 1 and 2 and flags 2 set bit 1 only; NoCompression and DefaultCompression
    // both give 0, so the flags alone cannot tell those two apart.
    const Case cases[] = {
        {LxZipCompression::NoCompression, "|8|0"},
        {LxZipCompression::BestSpeed, "|8|6"},
        {LxZipCompression::DefaultCompression, "|8|0"},
        {LxZipCompression::BestCompression, "|8|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compression.rawValue());
        // The designated initializer sets only the compression; every other option keeps its
        // default.
        LxZip::zipFiles({work / "project.moc"}, archive, {.compression = c.compression});
        const std::vector<std::string> entries = entriesOf(archive);
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_TRUE(entries[0].ends_with(c.methodAndFlags)) << entries[0];
    }
}

TEST_F(LxZipWritingTest, ProgressIsTheShareOfBytesAfterEachFileThenOne) {
    // The files hold 100 and 300 bytes. After the first file the share is 100/400 = 0.25, after
    // the second 400/400 = 1.0, and a final 1.0 follows.
    put(work / "quarter", std::string(100, 'q'));
    put(work / "rest", std::string(300, 'r'));
    std::vector<double> fractions;
    LxZip::zipFiles({work / "quarter", work / "rest"}, archive,
                    {.progress = [&](double fraction) { fractions.push_back(fraction); }});
    EXPECT_EQ(fractions, (std::vector<double>{0.25, 1.0, 1.0}));

    // With zero bytes in total, the share after the file is reported as 0.0 rather than a division
    // by zero, followed by the closing 1.0.
    put(work / "nothing", "");
    fractions.clear();
    LxZip::zipFiles({work / "nothing"}, archive,
                    {.progress = [&](double fraction) { fractions.push_back(fraction); }});
    EXPECT_EQ(fractions, (std::vector<double>{0.0, 1.0}));
}

TEST_F(LxZipWritingTest, AFailureKeepsTheEarlierArchiveAndLeavesNoTemporary) {
    // A FIFO with no writer, which the writer must refuse rather than read.
    ASSERT_EQ(::mkfifo((work / "pipe").c_str(), 0600), 0);
    LxZip::zipFiles({work / "project.moc"}, archive);
    // The good archive's bytes, which every failing case must leave in place.
    const std::string earlier = contentOf(archive);
    const std::string nul(1, '\0');

    struct Case {
        const char* trace;
        std::vector<fs::path> paths;
        fs::path target;
        std::optional<std::string> password;
    };
    const Case cases[] = {
        {"a missing file after a good one",
         {work / "pack", work / "missing.jpg"},
         archive,
         std::nullopt},
        {"a pipe, which would never end", {work / "pipe"}, archive, std::nullopt},
        {"a password: encryption is not offered", {work / "project.moc"}, archive, "secret"},
        {"a missing destination folder",
         {work / "project.moc"},
         test_files::sandbox() / "missing" / "out.zip",
         std::nullopt},
        // The system reads a path up to its first NUL: the whole work folder, the archive there.
        {"a listed path holding a NUL", {work.native() + nul + "x"}, archive, std::nullopt},
        {"an archive path holding a NUL",
         {work / "project.moc"},
         archive.native() + nul + "x",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        try {
            LxZip::zipFiles(c.paths, c.target, {.password = c.password});
            ADD_FAILURE() << "no failure";
        } catch (const LxZipError& error) {
            // Every cause, password included, is reported as the same zipFail error.
            EXPECT_EQ(error, LxZipError::zipFail());
        }
        EXPECT_EQ(contentOf(archive), earlier);
        // Exactly two entries means no temporary was left and the missing destination folder was
        // not created.
        EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 2);  // w and out.zip
    }
}

// An archive of any name a folder takes replaces the one there by each road that writes one, and
// nothing is left beside it.
TEST_F(LxZipWritingTest, AnArchiveOfAnyNameLengthReplacesTheEarlierOne) {
    const fs::path out = test_files::sandbox() / "out";
    fs::create_directory(out);
    // This archive is the source for the copy road below.
    LxZip::zipFiles({work / "img" / "42.jpg"}, archive, {.readBack = LxZip::ReadBack::byReceiver});
    struct Road {
        const char* trace;
        std::function<void(const fs::path&)> write;
        std::string entry;
    };
    const Road roads[] = {
        {"files", [&](const fs::path& to) { LxZip::zipFiles({work / "project.moc"}, to); },
         "project.moc"},
        {"data",
         [](const fs::path& to) {
             // zipData takes pairs of an entry name and its bytes; the empty braces keep the
             // default options.
             LxZip::zipData({{"notes.txt", {'n', 'o', 't', 'e', 's'}}}, to, {});
         },
         "notes.txt"},
        {"copy", [&](const fs::path& to) { LxZip::copyArchive(archive, to); }, "42.jpg"},
    };
    // The trace gives each name's length in bytes, because the names differ mainly in length.
    for (const std::string& name : test_files::longFileNames()) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::to_string(name.size()) + " bytes, " + road.trace);
            const fs::path to = out / name;
            // A file that is not an archive sits at the target first and must be replaced.
            put(to, "the earlier archive");
            road.write(to);
            EXPECT_EQ(namesOf(to), std::vector<std::string>{road.entry});
            // Only the target remains in out, so no temporary survived the write.
            EXPECT_EQ(test_files::entriesIn(out), 1);
            // Removing the target leaves out empty again for the next count.
            fs::remove(to);
        }
    }
}

// A copy is handed on only when it reads back as the standard readers read it: an archive
// that lost its last bytes, whose end record's comment length points past the end, or whose
// count of entries is not its directory's, is no whole archive to them; nor is one whose
// comment length stops short of the end an archive as written. The earlier file stays, with no
// part file beside it.
TEST_F(LxZipWritingTest, ACopyThatTheStandardReadersRefuseReplacesNothing) {
    // Three entries are written: project.moc, pack/a.txt and pack/sub/b.txt.
    LxZip::zipFiles({work / "project.moc", work / "pack"}, archive);
    const std::string whole = contentOf(archive);
    const fs::path target = test_files::sandbox() / "saved.orb";
    put(target, "the user's earlier file");
    // The end record's comment length, in its last two bytes.
    std::string commentPastTheEnd = whole;
    // Without a comment, the end record is the final 22 bytes. Setting the comment length's low
    // byte to 1 claims a comment byte that is not there.
    commentPastTheEnd[commentPastTheEnd.size() - 2] = 1;
    // Seven bytes are appended but only three are claimed, leaving four stray bytes at the end.
    std::string commentShortOfTheEnd = whole + "comment";
    commentShortOfTheEnd[whole.size() - 2] = 3;
    // The end record's counts of entries, on this disk and in all, of the three written.
    const auto counting = [&](char entries) {
        std::string counted = whole;
        counted[whole.size() - 14] = entries;
        counted[whole.size() - 12] = entries;
        return counted;
    };
    const struct {
        const char* trace;
        std::string bytes;
        // Whether `unzip -t` finds fault with it: bytes after the comment it takes for no part
        // of the archive; they are no part of what was written either.
        bool peerRefuses = true;
    } cases[] = {
        {"the last byte cut", whole.substr(0, whole.size() - 1)},
        {"the last two bytes cut", whole.substr(0, whole.size() - 2)},
        {"the last three bytes cut", whole.substr(0, whole.size() - 3)},
        {"the end record cut", whole.substr(0, whole.size() - 22)},
        {"a comment length past the end", commentPastTheEnd},
        {"a comment length short of the end", commentShortOfTheEnd, false},
        {"a count one short of the directory's entries", counting(2)},
        {"a count one past the directory's entries", counting(4)},
    };
    // damaged.zip stays in the sandbox across cases, which is why four entries are expected below.
    const fs::path damaged = test_files::sandbox() / "damaged.zip";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        put(damaged, c.bytes);
        const zip_test::CommandResult unzip = run("unzip -t " + quoted(damaged));
        // Confirms that the standard reader judges each sample as the table says, so every case is
        // damaged as far as that reader can tell.
        EXPECT_EQ(unzip.exitCode != 0, c.peerRefuses) << unzip.output;
        try {
            LxZip::copyArchive(damaged, target);
            ADD_FAILURE() << "copied";
        } catch (const LxZipError& error) {
            // The fault is found while reading the source, so the error is unzipFail rather than
            // zipFail.
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
        EXPECT_EQ(contentOf(target), "the user's earlier file");
        EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 4);  // w, out.zip and these two
    }
    // The control case: a comment length of 7 matches the seven appended bytes, and the copy
    // succeeds byte for byte.
    std::string commented = whole + "comment";
    commented[whole.size() - 2] = 7;
    put(damaged, commented);
    LxZip::copyArchive(damaged, target);
    EXPECT_EQ(contentOf(target), commented);
}

// Permissions do not bind root: the packing runs as an unprivileged user, which may read all
// but the locked folder.
TEST_F(LxZipWritingTest, AnUnreadableFolderInTheWalkFailsThePackingAndLeavesNoArchive) {
    fs::create_directories(work / "pack" / "locked");
    put(work / "pack" / "locked" / "secret.txt", "unseen");
    fs::create_directories(work / "closed");
    put(work / "closed" / "inside.txt", "unseen");
    fs::create_directories(work / "out");
    // The tree is handed over before the locks are set; the locks are set afterwards.
    child_process::handToUnprivilegedChild(test_files::sandbox(), work);
    fs::permissions(work / "pack" / "locked", fs::perms::none);
    fs::permissions(work / "closed", fs::perms::none);

    // The child returns an empty string when every case behaves, and otherwise a message naming
    // the first case that did not; the parent only compares the string.
    const std::string outcome = child_process::run({.unprivileged = true}, [&] {
        struct Case {
            const char* trace;
            std::function<void(const fs::path&)> pack;
        };
        const Case cases[] = {
            {"a locked sub-folder",
             [&](const fs::path& to) { LxZip::zipFiles({work / "pack"}, to); }},
            {"a locked folder itself",
             [&](const fs::path& to) { LxZip::zipFiles({work / "closed"}, to); }},
            {"a locked folder after a good file",
             [&](const fs::path& to) {
                 LxZip::zipFiles({work / "project.moc", work / "pack"}, to);
             }},
        };
        for (const Case& c : cases) {
            const fs::path to = work / "out" / "packed.zip";
            try {
                c.pack(to);
                // A successful packing fails the test, and returning here ends the loop at that
                // case.
                return std::string(c.trace) + ": packed";
            } catch (const LxZipError& error) {
                // Any error other than zipFail is reported with its description.
                if (error != LxZipError::zipFail()) {
                    return std::string(c.trace) + ": " + error.description();
                }
            }
            // The output folder must stay empty, with no partial archive and no temporary.
            if (!fs::is_empty(work / "out")) {
                return std::string(c.trace) + ": something was left in the output folder";
            }
        }
        return std::string();
    });
    // Restores access so that the sandbox can be cleaned up after the test.
    fs::permissions(work / "pack" / "locked", fs::perms::owner_all);
    fs::permissions(work / "closed", fs::perms::owner_all);
    EXPECT_EQ(outcome, "");
}

TEST_F(LxZipWritingTest, RoundTripGivesTheSameFiles) {
    std::string binary;
    // A deterministic 300,000-byte pattern with byte values from 0 to 250, including NUL and high
    // bytes.
    for (std::size_t i = 0; i < 300'000; ++i) {
        binary += static_cast<char>((i * 7919) % 251);
    }
    put(work / "pack" / "sub" / "big.bin", binary);
    // An empty file and a dot-file, which must survive both packing and unpacking.
    put(work / "pack" / "empty.txt", "");
    put(work / "pack" / ".hidden", "h");

    LxZip::zipFiles({work / "project.moc", work / "pack"}, archive);
    const fs::path out = test_files::sandbox() / "unpacked";
    LxZip::unzipFile(archive, out);

    std::set<std::string> expected = zip_test::filesBelow(work / "pack");
    std::set<std::string> unpackedPack = zip_test::filesBelow(out / "pack");
    EXPECT_EQ(unpackedPack, expected);
    EXPECT_EQ(contentOf(out / "project.moc"), "{\"Uid\":1}");
    // The unpacked folder's top level holds exactly project.moc and pack.
    EXPECT_EQ(test_files::entriesIn(out), 2);
}

}  // namespace
