/*
 * Checks how unzipFile and verifiedEntries read archives, most of them crafted entry by entry with
 * zip_test helpers. The crafted archives cover hostile names, damaged or lying headers, links,
 * overlapping entries, zip64 fields and per-entry size bounds. Each case then checks that the
 * result is unzipFail and that nothing lands outside destination or stays behind half-written.
 * Later tests cover the keeping and condensing options, where a chosen entry's bytes go into the
 * caller's string instead of a file. LargestAllocation watches the biggest single allocation while
 * this happens.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "support/LargestAllocation.h"
#include "support/LogCapture.h"
#include "zip/LxZip.h"
#include "zip/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;

using test_files::contentOf;
using test_files::put;
using zip_test::CraftedEntry;
using zip_test::writeArchive;

// These are the POSIX st_mode file-type bits (S_IFREG, S_IFDIR, S_IFLNK), written in octal.
constexpr std::uint32_t kRegularFile = 0100000;
constexpr std::uint32_t kFolder = 0040000;
constexpr std::uint32_t kSymbolicLink = 0120000;

// A zip entry made on Unix keeps its st_mode in the high 16 bits of its external attributes. For
// example, kRegularFile | 0644 is 0x81A4, which becomes 0x81A40000.
std::uint32_t unixMode(std::uint32_t mode) {
    return mode << 16;
}

// Every path below `folder`, links not followed.
std::set<std::string> everythingBelow(const fs::path& folder) {
    std::set<std::string> paths;
    // The directory iterator does not follow folder links by default, so a link is listed but
    // never entered. Full paths are kept, so a snapshot of the whole sandbox catches a file made
    // anywhere in it.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        paths.insert(item.path().string());
    }
    return paths;
}

// This builds deep or long names; for example, repeated("d/", 3) gives "d/d/d/".
std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t time = 0; time < times; ++time) {
        all += text;
    }
    return all;
}

class LxZipReadingTest : public testing::Test {
protected:
    // Fails the test unless unpacking throws unzipFail.
    void expectUnzipFail(const fs::path& archivePath, bool overwrite = true,
                         const std::optional<std::string>& password = std::nullopt) {
        // unzipFile is expected to throw, so reaching the next line means it returned normally.
        try {
            LxZip::unzipFile(archivePath, destination,
                             {.overwrite = overwrite, .password = password});
            ADD_FAILURE() << "no failure";
        } catch (const LxZipError& error) {
            // An LxZipError of any other kind fails the comparison. An exception of another type
            // is not caught here, and gtest reports it as a failure.
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
    }

    // True when nothing but finished files is in the destination: no temporary is left.
    bool noTemporaryLeft() const {
        // A destination that was never made holds no temporary file.
        if (!fs::exists(destination)) {
            return true;
        }
        for (const std::string& path : everythingBelow(destination)) {
            // Temporary files are recognised only by their ".tmp" ending.
            if (path.ends_with(".tmp")) {
                return false;
            }
        }
        return true;
    }

    const fs::path sandbox = test_files::sandbox();
    const fs::path archive = sandbox / "in.zip";
    // destination sits two levels below the sandbox, so removing work clears every earlier run.
    // Tests can also check that not even work was created.
    const fs::path destination = sandbox / "work" / "dest";
};

TEST_F(LxZipReadingTest, HostileNamesAreRefusedAndNothingLandsOutside) {
    struct Case {
        std::string name;
        const char* trace;
    };
    // The part-count case has one part more than kMaximumEntryPathParts. The long case has 17
    // parts of 251 characters, over 4,267 characters in all, beyond Linux's 4096-byte PATH_MAX.
    // The NUL case gives its length of 12 explicitly; otherwise the string would stop at "ok".
    const Case cases[] = {
        {"../e1", "parent folder"},
        {"..\\e2", "parent folder with a backslash"},
        {"a/../../e3", "parent folder deeper in"},
        {"a/..", "the destination itself through .."},
        {"/abs/e4", "absolute"},
        {"\\abs\\e5", "absolute with backslashes"},
        {"./", "the destination itself"},
        {std::string("ok\0/../../e6", 12), "a NUL hiding the rest"},
        {repeated("d/", LxZip::kMaximumEntryPathParts) + "e7", "more parts than any package has"},
        {repeated(std::string(250, 'd') + "/", 17) + "e8", "a path longer than the system takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        fs::remove_all(sandbox / "work");
        fs::create_directories(destination);
        // A harmless first.txt comes first, so the refusal of the second entry is seen to happen
        // after earlier entries were already handled.
        writeArchive(archive,
                     {{.name = "first.txt", .data = "fine"}, {.name = c.name, .data = "x"}});
        // The snapshot is taken after the destination and the archive exist, so only what
        // unpacking makes shows up as a difference.
        const std::set<std::string> before = everythingBelow(sandbox);

        // LogCapture gathers log lines while it lives; the refusal must be logged as well as
        // thrown.
        const LogCapture log;
        expectUnzipFail(archive);

        EXPECT_TRUE(log.contains("Refusing the zip entry"));
        std::set<std::string> after = everythingBelow(sandbox);
        // first.txt may be left behind because it was written before the hostile entry was
        // reached. Everything else in the sandbox must be exactly as before.
        after.erase((destination / "first.txt").string());
        EXPECT_EQ(after, before);
    }
}

// As deep as an entry may be, and with names as long as a folder takes.
TEST_F(LxZipReadingTest, HarmlessNamesStayInside) {
    // kMaximumEntryPathParts - 1 folders plus one file make exactly the allowed number of parts.
    // That is one fewer than the refused "e7" case above.
    const std::string deepest = repeated("d/", LxZip::kMaximumEntryPathParts - 1) + "f";
    // "ok/./b" must come out as ok/b, and "dir\\file.txt" as dir/file.txt. The folder entry docs/
    // leaves an empty folder, which filesBelow does not list, so it is checked on its own below.
    std::vector<CraftedEntry> entries = {
        {.name = "ok/./b", .data = "b"},
        {.name = "dir\\file.txt", .data = "f"},
        {.name = "docs/", .externalAttributes = unixMode(kFolder | 0755)},
        {.name = "deep/er/c.txt", .data = "c"},
        {.name = "empty.txt"},
        {.name = deepest, .data = "deepest"}};
    std::set<std::string> expected = {"ok/b=b", "dir/file.txt=f", "deep/er/c.txt=c",
                                      "empty.txt=", deepest + "=deepest"};
    // The long names come from test_files::longFileNames, which supplies names as long as a folder
    // takes.
    for (const std::string& name : test_files::longFileNames()) {
        entries.push_back({.name = name, .data = "long"});
        expected.insert(name + "=long");
    }
    writeArchive(archive, entries);
    LxZip::unzipFile(archive, destination);

    EXPECT_EQ(zip_test::filesBelow(destination), expected);
    EXPECT_TRUE(fs::is_directory(destination / "docs"));
}

TEST_F(LxZipReadingTest, DamagedArchivesFailWithoutAFileUnderTheEntrysName) {
    writeArchive(archive, {{.name = "a.txt", .data = "some text"}});
    // valid holds the bytes of a sound archive, so the truncated case below can cut its last 10
    // bytes.
    const std::string valid = contentOf(archive);
    // The CRC of all 100,000 bytes makes the "inflates to more" case match its CRC. It can then
    // fail only because its bytes run past the declared 100.
    const auto crcOfTheWholeData = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(std::string(100'000, 'a').data()), 100'000));

    struct Case {
        const char* trace;
        std::string archiveBytes;
        const char* entry;
    };
    // "declared longer" says 20 bytes for 9 stored. "not deflate data" labels plain text as method
    // 8. "encrypted" sets flag bit 0. The folder and file cases give names that cannot both be
    // made.
    const Case cases[] = {
        {"CRC does not match",
         zip_test::craftedArchive({{.name = "a.txt", .data = "some text", .crc = 12345}}), "a.txt"},
        {"truncated", valid.substr(0, valid.size() - 10), "a.txt"},
        {"not an archive", "just some text, no zip at all", "a.txt"},
        {"no entries", zip_test::craftedArchive({}), "a.txt"},
        {"declared longer than stored",
         zip_test::craftedArchive({{.name = "a.txt", .data = "some text", .uncompressedSize = 20}}),
         "a.txt"},
        {"not deflate data",
         zip_test::craftedArchive({{.name = "a.txt", .data = "not deflate", .method = 8}}),
         "a.txt"},
        {"a method other than stored or deflate",
         zip_test::craftedArchive({{.name = "a.txt", .data = "BZh9", .method = 12}}), "a.txt"},
        {"encrypted", zip_test::craftedArchive({{.name = "a.txt", .data = "xx", .flags = 1}}),
         "a.txt"},
        {"a folder entry with bytes", zip_test::craftedArchive({{.name = "d/", .data = "x"}}), "d"},
        {"a file where a folder entry was",
         zip_test::craftedArchive({{.name = "a/"}, {.name = "a"}}), "a/x"},
        {"inflates to more than declared",
         zip_test::craftedArchive({{.name = "a.txt",
                                    .data = zip_test::rawDeflated(std::string(100'000, 'a')),
                                    .method = 8,
                                    .crc = crcOfTheWholeData,
                                    .uncompressedSize = 100}}),
         "a.txt"},
        {"more than a package could hold",
         zip_test::craftedArchive(
             {{.name = "a.txt", .data = "tiny", .uncompressedSize = 0xF0000000}}),
         "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        fs::remove_all(sandbox / "work");
        // Each case's raw bytes are written as the archive, so a truncated or non-zip file is used
        // exactly as given.
        put(archive, c.archiveBytes);

        expectUnzipFail(archive);

        // The entry column names the path that must not exist after the failure. That is the
        // entry's own name, or a path that would need it as a folder.
        EXPECT_FALSE(fs::exists(destination / c.entry));
        EXPECT_TRUE(noTemporaryLeft());
    }
}

TEST_F(LxZipReadingTest, OverwriteDecidesWhetherAnExistingFileIsReplaced) {
    // Two entries share a name. With overwrite on, each replaces what is there, so the later one
    // wins; with it off, both meet the existing "old" file.
    writeArchive(archive,
                 {{.name = "a.txt", .data = "first"}, {.name = "a.txt", .data = "second"}});
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        fs::remove_all(sandbox / "work");
        fs::create_directories(destination);
        put(destination / "a.txt", "old");
        std::vector<fs::path> written;
        std::vector<double> fractions;

        LxZip::unzipFile(archive, destination,
                         {.overwrite = overwrite,
                          .progress = [&](double fraction) { fractions.push_back(fraction); },
                          .fileOutput = [&](const fs::path& file) { written.push_back(file); }});

        EXPECT_EQ(contentOf(destination / "a.txt"), overwrite ? "second" : "old");
        // fileOutput is called once for each file written: twice with overwrite on, and never when
        // both entries are skipped.
        EXPECT_EQ(written.size(), overwrite ? 2U : 0U);
        // Two entries give three fractions, one for each entry and a final 1.0, as the progress
        // test below shows for a single entry.
        EXPECT_EQ(fractions.size(), 3U);  // skipped entries still count as done
    }
}

TEST_F(LxZipReadingTest, StoredPermissionsAreAppliedWhenTheyLetTheOwnerRead) {
    // umask is fixed at 022 so the expected modes do not depend on the runner's umask; the earlier
    // mask is put back right after unpacking.
    const mode_t previousMask = ::umask(022);
    writeArchive(archive,
                 {{.name = "rw-r--r--", .externalAttributes = unixMode(kRegularFile | 0644)},
                  {.name = "rw-------", .externalAttributes = unixMode(kRegularFile | 0600)},
                  {.name = "setuid", .externalAttributes = unixMode(kRegularFile | 04755)},
                  {.name = "group-only", .externalAttributes = unixMode(kRegularFile | 0044)},
                  {.name = "no-mode"},
                  {.name = "locked/", .externalAttributes = unixMode(kFolder | 0555)},
                  {.name = "locked/inside.txt", .data = "in"}});
    LxZip::unzipFile(archive, destination);
    ::umask(previousMask);

    const auto permissionsOf = [&](const char* name) {
        return fs::status(destination / name).permissions();
    };
    EXPECT_EQ(permissionsOf("rw-r--r--"), fs::perms(0644));
    EXPECT_EQ(permissionsOf("rw-------"), fs::perms(0600));
    // The setuid bit is dropped and the rest of the mode is kept.
    EXPECT_EQ(permissionsOf("setuid"), fs::perms(0755));
    // 0044 leaves the owner unable to read, so the stored mode is not used. The file gets 0644,
    // the same as an entry with no mode.
    EXPECT_EQ(permissionsOf("group-only"), fs::perms(0644));
    EXPECT_EQ(permissionsOf("no-mode"), fs::perms(0644));
    // The read-only folder still received its file.
    EXPECT_EQ(permissionsOf("locked"), fs::perms(0555));
    EXPECT_EQ(contentOf(destination / "locked" / "inside.txt"), "in");
}

TEST_F(LxZipReadingTest, ProgressFollowsTheArchiveAndTheCallbackGetsEachPath) {
    writeArchive(archive, {{.name = "a b.txt", .data = "twelve bytes"}});
    std::vector<double> fractions;
    std::vector<fs::path> written;

    LxZip::unzipFile(archive, destination,
                     {.progress = [&](double fraction) { fractions.push_back(fraction); },
                      .fileOutput = [&](const fs::path& file) { written.push_back(file); }});

    // Progress is the archive bytes consumed over the archive's file size, then 1.0 at the end.
    // The first report is the entry's 12 stored bytes, "twelve bytes", over the size; for a
    // 120-byte archive that is 0.1.
    EXPECT_EQ(fractions,
              (std::vector<double>{12.0 / static_cast<double>(fs::file_size(archive)), 1.0}));
    // fileOutput receives the full destination path, with the space in the name kept.
    EXPECT_EQ(written, (std::vector<fs::path>{destination / "a b.txt"}));
}

TEST_F(LxZipReadingTest, AMissingArchiveOrAFolderCreatesNothing) {
    try {
        // A missing archive is reported as fileNotFound, not unzipFail.
        LxZip::unzipFile(sandbox / "missing.zip", destination);
        ADD_FAILURE() << "no failure";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::fileNotFound());
    }
    fs::create_directories(sandbox / "folder.zip");
    // A folder that merely ends in .zip is not a file that can be read, so it gives unzipFail.
    expectUnzipFail(sandbox / "folder.zip");
    // Neither failure may create destination or its parent work.
    EXPECT_FALSE(fs::exists(sandbox / "work"));
}

// The system reads a path up to its first NUL, where the archive and the destination are; such
// a path names neither.
TEST_F(LxZipReadingTest, PathsHoldingANulNameNoFileAndCreateNothing) {
    writeArchive(archive, {{.name = "a.txt", .data = "a"}});
    const std::string nul(1, '\0');
    struct Case {
        const char* trace;
        std::function<void()> operation;
        LxZipError failure;
    };
    // Each case adds a NUL after a real path. The archive gives fileNotFound, while the
    // destination and verifiedEntries give unzipFail.
    const Case cases[] = {
        {"the archive", [&] { LxZip::unzipFile(archive.native() + nul + "x", destination); },
         LxZipError::fileNotFound()},
        {"the destination", [&] { LxZip::unzipFile(archive, destination.native() + nul + "x"); },
         LxZipError::unzipFail()},
        {"the archive read back", [&] { LxZip::verifiedEntries(archive.native() + nul); },
         LxZipError::unzipFail()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        try {
            c.operation();
            ADD_FAILURE() << "no failure";
        } catch (const LxZipError& error) {
            EXPECT_EQ(error, c.failure);
        }
        EXPECT_FALSE(fs::exists(sandbox / "work"));
    }
}

TEST_F(LxZipReadingTest, LinksAreNeitherCreatedNorFollowed) {
    const fs::path outside = sandbox / "outside";
    fs::create_directories(outside);
    put(outside / "secret", "keep");
    fs::create_directories(destination);
    // escape is a folder link that leads outside, and linked.txt a file link to outside/secret; an
    // entry must go through neither.
    fs::create_directory_symlink(outside, destination / "escape");
    fs::create_symlink(outside / "secret", destination / "linked.txt");

    // A link entry is skipped; the file after it is unpacked.
    writeArchive(archive, {{.name = "link",
                            .data = "/etc/passwd",
                            .externalAttributes = unixMode(kSymbolicLink | 0777)},
                           {.name = "linked.txt", .data = "new"}});
    const LogCapture log;
    LxZip::unzipFile(archive, destination);
    EXPECT_TRUE(log.contains("it is a symbolic link"));
    // symlink_status is used so that a dangling link would still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link")));
    // The link in the destination was replaced, not written through.
    EXPECT_FALSE(fs::is_symlink(destination / "linked.txt"));
    EXPECT_EQ(contentOf(destination / "linked.txt"), "new");
    EXPECT_EQ(contentOf(outside / "secret"), "keep");

    // A link already in the destination does not lead an entry outside; nor is one followed
    // that points inside, since what it points to may change while the archive is unpacked.
    fs::create_directories(destination / "real");
    // inner is a link to a real folder inside destination; entries reaching it must fail too.
    fs::create_directory_symlink(destination / "real", destination / "inner");
    // "inner/" is a folder entry, so even making a folder at a linked name fails.
    for (const char* name : {"escape/planted", "inner/planted", "inner/"}) {
        SCOPED_TRACE(name);
        writeArchive(archive, {{.name = name, .data = ""}});
        expectUnzipFail(archive);
    }
    // outside still holds only secret, and real is still empty.
    EXPECT_EQ(test_files::entriesIn(outside), 1);
    EXPECT_TRUE(fs::is_empty(destination / "real"));
}

// An entry of 4 GiB or more records 0xFFFFFFFF for its size in the central directory and its
// size in the zip64 extended information; so does an entry that starts 4 GiB or more into the
// archive, for its place. Reading back takes them from there, and still holds each entry to
// what its bytes are.
TEST_F(LxZipReadingTest, ReadingBackTakesZip64SizesAndPlacesFromTheExtendedInformation) {
    // The text is 22 + 200 = 222 bytes, so every zip64 field it gets stands for a small value.
    const std::string text = "a zip64 entry's text, " + std::string(200, 'z');
    const auto crcOfText = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    const CraftedEntry first = {.name = "first.txt", .data = "first"};
    struct Case {
        const char* trace;
        CraftedEntry entry;
        bool readsBack;
    };
    // Each case moves one or more fields into the zip64 extra field. The last two cases declare a
    // size one byte away from what the entry's bytes give, so reading back must refuse them.
    const Case cases[] = {
        {"its size", {.name = "a.txt", .data = text, .zip64Size = true}, true},
        {"its stored size", {.name = "a.txt", .data = text, .zip64CompressedSize = true}, true},
        {"its place", {.name = "a.txt", .data = text, .zip64Offset = true}, true},
        {"all three",
         {.name = "a.txt",
          .data = text,
          .zip64Size = true,
          .zip64CompressedSize = true,
          .zip64Offset = true},
         true},
        {"a deflated entry's sizes",
         {.name = "a.txt",
          .data = zip_test::rawDeflated(text),
          .method = 8,
          .crc = crcOfText,
          .uncompressedSize = static_cast<std::uint32_t>(text.size()),
          .zip64Size = true,
          .zip64CompressedSize = true},
         true},
        {"a size one more than its bytes",
         {.name = "a.txt",
          .data = text,
          .uncompressedSize = static_cast<std::uint32_t>(text.size() + 1),
          .zip64Size = true},
         false},
        {"a deflated size one less than its bytes",
         {.name = "a.txt",
          .data = zip_test::rawDeflated(text),
          .method = 8,
          .crc = crcOfText,
          .uncompressedSize = static_cast<std::uint32_t>(text.size() - 1),
          .zip64Size = true},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        writeArchive(archive, {first, c.entry});
        try {
            const std::vector<LxZip::EntrySummary> entries = LxZip::verifiedEntries(archive);
            EXPECT_TRUE(c.readsBack) << "read back";
            // EntrySummary is compared as name, size and CRC, in archive order.
            EXPECT_EQ(entries, (std::vector<LxZip::EntrySummary>{
                                   {"first.txt", 5, 0x9271EE57},  // CRC-32 of "first"
                                   {"a.txt", text.size(), crcOfText}}));
        } catch (const LxZipError& error) {
            EXPECT_FALSE(c.readsBack) << "refused";
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
        // Python also tests each archive that reads back, so the crafted zip64 layout is accepted
        // by another reader.
        if (c.readsBack) {
            const zip_test::CommandResult python = zip_test::run(
                std::string(zip_test::kPython) + " -m zipfile -t " + zip_test::quoted(archive));
            EXPECT_EQ(python.exitCode, 0) << python.output;
        }
    }
}

TEST_F(LxZipReadingTest, APasswordOpensOnlyWhatIsNotEncrypted) {
    // This minizip cannot decrypt, so an encrypted entry fails even with its password.
    writeArchive(archive, {{.name = "plain.txt", .data = "plain"}});
    // A non-ASCII password does not stop an unencrypted entry from unpacking.
    LxZip::unzipFile(archive, destination, {.password = "päss"});
    EXPECT_EQ(contentOf(destination / "plain.txt"), "plain");

    writeArchive(archive, {{.name = "secret.txt", .data = "xx", .flags = 1}});
    // The arguments are overwrite true and password "secret"; flag bit 0 marks the entry
    // encrypted.
    expectUnzipFail(archive, true, "secret");
    EXPECT_FALSE(fs::exists(destination / "secret.txt"));
}

}  // namespace

namespace {

// A 1 MiB stream of zeros deflates to about a kilobyte; named by many entries, it is a bomb.
std::vector<CraftedEntry> entriesSharingOneStream(int count) {
    const std::string zeros(1 << 20, '\0');
    std::vector<CraftedEntry> entries;
    for (int index = 0; index < count; ++index) {
        // Each entry holds the same deflated megabyte (method 8), with its CRC and size set to
        // match.
        CraftedEntry entry{std::to_string(1000 + index) + ".jpg", zip_test::rawDeflated(zeros), 8};
        entry.crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size())));
        entry.uncompressedSize = static_cast<std::uint32_t>(zeros.size());
        // Every entry after the first points its directory offset at 0, the first entry's local
        // record, so all of them name one stream.
        if (index > 0) {
            entry.directoryOffset = 0;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A stored entry whose data holds a whole second entry, which the directory also lists.
std::vector<CraftedEntry> entryInsideAnothersData() {
    const CraftedEntry inner{"inner.jpg", "payload"};
    const std::string innerRecord = zip_test::localRecord(inner);
    CraftedEntry hidden = inner;
    // 43 = a 30-byte fixed local header + the 9 bytes of "outer.jpg" + the 4 bytes of "pad:". That
    // is where innerRecord starts inside outer.jpg's data.
    hidden.directoryOffset = static_cast<std::uint32_t>(30 + std::string("outer.jpg").size() + 4);
    return {{"outer.jpg", "pad:" + innerRecord}, hidden};
}

}  // namespace

// Entries that share bytes of the file are refused before anything is written, however
// harmless each looks alone: 64 names for one 1 MiB stream would write 64 MiB.
TEST_F(LxZipReadingTest, OverlappingEntriesAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        std::vector<CraftedEntry> entries;
    } cases[] = {
        {"one stream, many names", entriesSharingOneStream(64)},
        {"an entry inside another's data", entryInsideAnothersData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(destination);
        writeArchive(archive, c.entries);
        const LogCapture log;
        expectUnzipFail(archive);
        // The overlap is found before the destination is even created.
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_TRUE(log.contains("The archive's entries overlap; it is not unpacked"));
    }
}

TEST_F(LxZipReadingTest, TheSameEntriesSideBySideStillUnpack) {
    // Ordinary entries placed one after another must not look like an overlap.
    const std::vector<CraftedEntry> apart = {{"a.jpg", "one"}, {"b.jpg", "two"}};
    writeArchive(archive, apart);
    LxZip::unzipFile(archive, destination);
    EXPECT_EQ(zip_test::filesBelow(destination), (std::set<std::string>{"a.jpg=one", "b.jpg=two"}));
}

// An entry beyond its own bound is refused on its declaration; one whose declaration lies
// within does not get past it either, since minizip stops at the declared size and the CRC then
// fails. Entries without a bound keep the archive-wide one.
TEST_F(LxZipReadingTest, EntrySizeLimitsRefuseAnEntryBeyondItsBound) {
    const std::string big(5000, 'x');
    // The bound is chosen by name. "small\\doc.txt" in the first case is still bounded, which
    // shows the limit is asked with the name already in slash form.
    const LxZip::EntrySizeLimit limit =
        [](const LxZip::EntryDeclaration& entry) -> std::optional<std::uint64_t> {
        if (entry.name == "small/doc.txt") {
            return 100;
        }
        return std::nullopt;
    };
    const struct {
        const char* name;
        std::vector<CraftedEntry> entries;
        bool unpacks;
    } cases[] = {
        {"declared beyond the bound", {{"small\\doc.txt", big}}, false},
        {"inflating beyond a small declaration",
         {{"small/doc.txt", zip_test::rawDeflated(big), 8, 0, 0,
           static_cast<std::uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(big.data()), static_cast<uInt>(big.size()))),
           100}},
         false},
        {"within the bound", {{"small/doc.txt", std::string(100, 'y')}}, true},
        {"no bound of its own", {{"other.txt", big}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(destination);
        writeArchive(archive, c.entries);
        if (c.unpacks) {
            LxZip::unzipFile(archive, destination, {.entrySizeLimit = limit});
            EXPECT_EQ(zip_test::filesBelow(destination).size(), 1U);
        } else {
            try {
                LxZip::unzipFile(archive, destination, {.entrySizeLimit = limit});
                ADD_FAILURE() << "unpacked";
            } catch (const LxZipError& error) {
                EXPECT_EQ(error, LxZipError::unzipFail());
            }
            // A refused entry may leave the destination absent or empty, but never a file.
            EXPECT_TRUE(!fs::exists(destination) || zip_test::filesBelow(destination).empty());
            EXPECT_TRUE(noTemporaryLeft());
        }
    }
}

// The limit is asked once for each entry, in order, with the bytes the entry is stored in,
// before anything is written; so a budget the entries share stops the archive before it starts.
TEST_F(LxZipReadingTest, EntrySizeLimitsAreAskedOnceForEachEntryBeforeAnythingIsWritten) {
    const std::string repeated(4000, 'r');
    writeArchive(
        archive,
        {{"a.txt", "one"},
         {"b.txt", zip_test::rawDeflated(repeated), 8, 0, 0,
          static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(repeated.data()),
                                           static_cast<uInt>(repeated.size()))),
          static_cast<std::uint32_t>(repeated.size())},
         {"c.txt", "three"}});
    std::vector<std::pair<std::string, std::uint64_t>> asked;
    // With a budget of 4005: a.txt (3) leaves 4002, b.txt (4000) leaves 2, and c.txt (5) exceeds
    // its 2. All three are asked first, so nothing is written.
    std::uint64_t budget = 4005;
    const LxZip::EntrySizeLimit sharedBudget = [&](const LxZip::EntryDeclaration& entry) {
        asked.emplace_back(entry.name, entry.storedSize);
        const std::uint64_t left = budget;
        budget -= std::min(budget, entry.size);
        return std::optional<std::uint64_t>(left);
    };
    try {
        LxZip::unzipFile(archive, destination, {.entrySizeLimit = sharedBudget});
        ADD_FAILURE() << "unpacked";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::unzipFail());
    }
    ASSERT_EQ(asked.size(), 3U);
    EXPECT_EQ(asked[0], (std::pair<std::string, std::uint64_t>{"a.txt", 3}));
    EXPECT_EQ(asked[1].first, "b.txt");
    // b.txt's 4000 repeated bytes deflate to under 100, which shows storedSize is the archive's
    // bytes, not the inflated size.
    EXPECT_LT(asked[1].second, 100U);
    EXPECT_EQ(asked[2].first, "c.txt");
    EXPECT_TRUE(!fs::exists(destination) || zip_test::filesBelow(destination).empty());

    asked.clear();
    // 5000 leaves 4997 after a.txt and 997 after b.txt, enough for c.txt's 5, so everything
    // unpacks.
    budget = 5000;
    LxZip::unzipFile(archive, destination, {.entrySizeLimit = sharedBudget});
    EXPECT_EQ(asked.size(), 3U);
    EXPECT_EQ(zip_test::filesBelow(destination).size(), 3U);
}

// A kept entry is held instead of written, across the steps it grows by, the last of its name;
// the others are written as ever, and an entry whose file is there and stays is not asked about.
TEST_F(LxZipReadingTest, AKeptEntryIsHeldInsteadOfWritten) {
    std::string large;
    // The text grows past (5 << 20) / 2 = 2,621,440 bytes, so the kept entry arrives in many
    // steps.
    for (int line = 0; large.size() < (std::size_t{5} << 20) / 2; ++line) {
        large += "line " + std::to_string(line) + "\n";
    }
    // "./doc.txt" is normalised to doc.txt. keeping is therefore asked "doc.txt" twice, and the
    // copy ends holding the later, large entry.
    writeArchive(archive, {{.name = "doc.txt", .data = "first"},
                           {.name = "photo.jpg", .data = "jpeg"},
                           {.name = "./doc.txt", .data = large}});
    std::string copy = "stale";
    std::vector<std::string> asked;
    LxZip::unzipFile(archive, destination,
                     {.keeping = [&](const std::string& name) -> std::string* {
                         asked.push_back(name);
                         return name == "doc.txt" ? &copy : nullptr;
                     }});
    EXPECT_EQ(asked, (std::vector<std::string>{"doc.txt", "photo.jpg", "doc.txt"}));
    EXPECT_EQ(copy, large);
    // A kept entry never becomes a file; only photo.jpg is written.
    EXPECT_FALSE(fs::exists(destination / "doc.txt"));
    EXPECT_EQ(contentOf(destination / "photo.jpg"), "jpeg");

    asked.clear();
    // In the second run nothing is kept and overwrite is off. The first doc.txt is written and
    // asked about; photo.jpg is already there, and so is doc.txt when "./doc.txt" comes, so
    // neither is asked.
    LxZip::unzipFile(archive, destination,
                     {.overwrite = false, .keeping = [&](const std::string& name) -> std::string* {
                          asked.push_back(name);
                          return nullptr;
                      }});
    EXPECT_EQ(asked, (std::vector<std::string>{"doc.txt"}));
    EXPECT_EQ(contentOf(destination / "doc.txt"), "first");
}

// Drops every "x": the caller's condenser in the tests below.
LxZip::KeptBytesCondenser dropsEveryX() {
    // std::remove moves every byte other than 'x' forward and returns the new end. The distance
    // from the start is the kept length; for example, "x task 0xx\n" keeps " task 0\n", 8 bytes.
    return [](std::span<char> bytes) {
        return static_cast<std::size_t>(std::remove(bytes.begin(), bytes.end(), 'x') -
                                        bytes.begin());
    };
}

// A kept entry that is streamed, stored or deflated far more than kMostWholeInflation times, is
// condensed as it arrives, and what it reserves follows the bytes kept; one inflated whole, in
// room its stored bytes bound, is kept as it is. The CRC, the declared size and the entry's
// bound hold its bytes as they are.
TEST_F(LxZipReadingTest, AKeptEntryIsCondensedAsItArrives) {
    std::string lines;
    for (int line = 0; lines.size() < 300'000; ++line) {
        lines += "x task " + std::to_string(line) + "xx\n";
    }
    // padded is "kept", then 64 MiB of 'x', then "too". Condensed it is only "kepttoo", but held
    // whole it would exceed the allocation bound below.
    const std::string padded = "kept" + std::string(std::size_t{64} << 20, 'x') + "too";
    const auto crcOf = [](const std::string& bytes) {
        return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                static_cast<uInt>(bytes.size())));
    };
    const auto deflated = [&](const std::string& text) {
        return CraftedEntry{.name = "doc.txt",
                            .data = zip_test::rawDeflated(text),
                            .method = 8,
                            .crc = crcOf(text),
                            .uncompressedSize = static_cast<std::uint32_t>(text.size())};
    };
    std::string keptLines = lines;
    std::erase(keptLines, 'x');
    // The stored and streamed cases are condensed as they arrive. The small deflated one is
    // inflated whole and handed over untouched, so condensing is never asked for.
    const struct {
        const char* name;
        CraftedEntry entry;
        std::string kept;
        bool condensed;
    } roads[] = {
        {"stored", {.name = "doc.txt", .data = lines}, keptLines, true},
        {"inflated whole", deflated(lines), lines, false},
        {"streamed", deflated(padded), "kepttoo", true},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        CraftedEntry damaged = road.entry;
        // Flipping the CRC's lowest bit damages the entry while keeping everything else the same.
        damaged.crc = *road.entry.crc ^ 1U;
        std::string copy = "stale";
        std::vector<std::string> asked;
        const LxZip::UnzipOptions options{
            .keeping =
                [&copy](const std::string& name) { return name == "doc.txt" ? &copy : nullptr; },
            .condensing =
                [&asked](const std::string& name) {
                    asked.push_back(name);
                    return dropsEveryX();
                }};
        writeArchive(archive, {{.name = "photo.jpg", .data = "jpeg"}, road.entry});
        {
            const test_allocation::LargestAllocation largest;
            LxZip::unzipFile(archive, destination, options);
            // No single allocation may reach 33 MiB or twice the lines, whichever is larger, so
            // the 64 MiB padding is never held whole.
            EXPECT_LT(largest.bytes(),
                      std::max<std::size_t>(std::size_t{33} << 20, 2 * lines.size()));
        }
        EXPECT_TRUE(copy == road.kept);
        EXPECT_EQ(asked, road.condensed ? std::vector<std::string>{"doc.txt"}
                                        : std::vector<std::string>{});
        EXPECT_EQ(contentOf(destination / "photo.jpg"), "jpeg");

        writeArchive(archive, {damaged});
        EXPECT_THROW(LxZip::unzipFile(archive, destination, options), LxZipError);
        // The failed entry leaves the copy empty, not holding the earlier run's bytes.
        EXPECT_TRUE(copy.empty());

        writeArchive(archive, {road.entry});
        LxZip::UnzipOptions bounded = options;
        // The bound is one byte under the entry's size, its declared size or else its stored data,
        // so each case fails on its bound alone.
        bounded.entrySizeLimit = [&](const LxZip::EntryDeclaration&) {
            return std::optional<std::uint64_t>(
                road.entry.uncompressedSize.value_or(road.entry.data.size()) - 1);
        };
        EXPECT_THROW(LxZip::unzipFile(archive, destination, bounded), LxZipError);
    }
}

// A copy is only there once its entry matched its CRC and size: a damaged entry leaves it empty.
TEST_F(LxZipReadingTest, ADamagedEntryLeavesItsCopyEmpty) {
    writeArchive(archive, {{.name = "doc.txt", .data = "some text", .crc = 0x12345678}});
    std::string copy = "stale";
    try {
        LxZip::unzipFile(archive, destination,
                         {.keeping = [&copy](const std::string&) { return &copy; }});
        ADD_FAILURE() << "unpacked";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::unzipFail());
    }
    EXPECT_TRUE(copy.empty());
    EXPECT_FALSE(fs::exists(destination / "doc.txt"));
    EXPECT_TRUE(noTemporaryLeft());
}

// A deflated entry that is kept is inflated whole into its declared size; it must hold exactly
// that and match its CRC, or nothing is kept and no file is left.
TEST_F(LxZipReadingTest, AKeptDeflatedEntryHoldsExactlyWhatItDeclares) {
    std::string text;
    for (int line = 0; text.size() < 300'000; ++line) {
        text += "task " + std::to_string(line) + " lays the foundations\n";
    }
    const auto crcOf = [](const std::string& bytes) {
        return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                static_cast<uInt>(bytes.size())));
    };
    const auto size = static_cast<std::uint32_t>(text.size());
    struct Case {
        const char* what;
        std::uint32_t declared;
        std::uint32_t crc;
        bool unpacks;
    };
    // Only the honest case unpacks. A size off by one, twice as large, or a CRC off by one bit
    // each leave the copy empty.
    for (const Case& lie : {Case{"honest", size, crcOf(text), true},
                            Case{"one byte short", size - 1, crcOf(text), false},
                            Case{"one byte long", size + 1, crcOf(text), false},
                            Case{"twice as long", 2 * size, crcOf(text), false},
                            Case{"a wrong CRC", size, crcOf(text) ^ 1U, false}}) {
        SCOPED_TRACE(lie.what);
        fs::remove_all(destination);
        writeArchive(archive, {{.name = "doc.txt",
                                .data = zip_test::rawDeflated(text),
                                .method = 8,
                                .crc = lie.crc,
                                .uncompressedSize = lie.declared}});
        std::string copy = "stale";
        bool unpacked = true;
        try {
            LxZip::unzipFile(archive, destination,
                             {.keeping = [&copy](const std::string&) { return &copy; }});
        } catch (const LxZipError& error) {
            EXPECT_EQ(error, LxZipError::unzipFail());
            unpacked = false;
        }
        EXPECT_EQ(unpacked, lie.unpacks);
        EXPECT_TRUE(copy == (lie.unpacks ? text : std::string()));
        // Even the honest kept entry is never written to destination.
        EXPECT_FALSE(fs::exists(destination / "doc.txt"));
        EXPECT_TRUE(noTemporaryLeft());
    }
}

// A kept copy reserves as its bytes arrive, or no more than its stored bytes can give: an entry
// that declares far more than it holds fails without its declared size ever being asked for,
// stored or deflated (its declaration within what deflate could make of its bytes, far beyond
// what it does), and an honest entry's copy, grown on its way, never asks for more than the
// entry holds (and the string's terminator).
TEST_F(LxZipReadingTest, AKeptCopyReservesWhatArrivesNotWhatIsDeclared) {
    std::string copy;
    const auto keep = [&copy](const std::string&) { return &copy; };

    // kDeclared is 512 MiB, far beyond what either entry really holds.
    constexpr std::uint32_t kDeclared = std::uint32_t{512} << 20;
    // Bytes deflate cannot shrink: 1 MiB of them may declare up to 1 GiB.
    std::string noise(std::size_t{1} << 20, '\0');
    // A linear congruential step makes the noise; each byte is the top 8 bits of the state, which
    // deflate cannot shrink.
    std::uint32_t state = 1;
    for (char& byte : noise) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<char>(state >> 24);
    }
    const struct {
        const char* name;
        CraftedEntry entry;
    } liars[] = {
        {"stored", {.name = "doc.txt", .data = "short", .uncompressedSize = kDeclared}},
        {"deflated",
         {.name = "doc.txt",
          .data = zip_test::rawDeflated(noise),
          .method = 8,
          .uncompressedSize = kDeclared}},
    };
    for (const auto& liar : liars) {
        SCOPED_TRACE(liar.name);
        writeArchive(archive, {liar.entry});
        copy = "stale";
        {
            const test_allocation::LargestAllocation largest;
            try {
                LxZip::unzipFile(archive, destination, {.keeping = keep});
                ADD_FAILURE() << "unpacked";
            } catch (const LxZipError& error) {
                EXPECT_EQ(error, LxZipError::unzipFail());
            }
            // Staying under 64 MiB, kDeclared / 8, shows the 512 MiB declaration was never
            // reserved.
            EXPECT_LT(largest.bytes(), kDeclared / 8);
        }
        EXPECT_TRUE(copy.empty());
        EXPECT_FALSE(fs::exists(destination / "doc.txt"));
    }

    // 33 MiB + 5 bytes of 'z' is an honest entry big enough that its copy grows in many steps.
    const std::string large((std::size_t{33} << 20) + 5, 'z');
    CraftedEntry deflated{.name = "doc.txt", .data = zip_test::rawDeflated(large), .method = 8};
    deflated.crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(large.data()), static_cast<uInt>(large.size())));
    deflated.uncompressedSize = static_cast<std::uint32_t>(large.size());
    writeArchive(archive, {deflated});
    {
        const test_allocation::LargestAllocation largest;
        LxZip::unzipFile(archive, destination, {.keeping = keep});
        // At least the copy itself is seen, so the watch is counting.
        EXPECT_GE(largest.bytes(), large.size());
        // The largest allocation is the copy itself plus at most one byte for the string's
        // terminator.
        EXPECT_LE(largest.bytes(), large.size() + 1);
    }
    EXPECT_TRUE(copy == large);
    EXPECT_FALSE(fs::exists(destination / "doc.txt"));
}
