// Archives at the edges of the zip format: more entries than the end record's 16-bit count
// holds, and comments as long as the format allows. What we write must read back with ours,
// copy, and pass Info-ZIP and python; what they accept, ours must read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "zip/LxZip.h"
#include "zip/LxZipArchiveFile.h"
#include "zip/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;

using test_files::contentOf;
using test_files::put;
using zip_test::quoted;
using zip_test::run;

// `count` files of a few bytes each, each holding its own name, made with plain system calls:
// 70,000 of them take a second or two.
std::vector<fs::path> smallFiles(const fs::path& folder, std::size_t count) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    files.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = "f" + std::to_string(index);
        files.push_back(folder / name);
        const int file =
            ::open(files.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_EQ(::write(file, name.data(), name.size()), static_cast<ssize_t>(name.size()));
        ::close(file);
    }
    return files;
}

// The archive's last `size` bytes.
std::string tailOf(const fs::path& archive, std::size_t size) {
    std::ifstream in(archive, std::ios::binary);
    in.seekg(-static_cast<std::streamoff>(size), std::ios::end);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

// Whether the 22-byte end record, with no comment, comes right after a zip64 locator.
bool endsWithZip64Records(const fs::path& archive) {
    return tailOf(archive, 42).starts_with("PK\x06\x07");
}

void expectInfoZipAccepts(const fs::path& archive) {
    const zip_test::CommandResult tested = run("unzip -tq " + quoted(archive));
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    EXPECT_NE(tested.output.find("No errors detected"), std::string::npos) << tested.output;
}

// python's test of every entry's bytes; it reports a bad entry in its output but still exits
// with 0.
void expectPythonAccepts(const fs::path& archive) {
    const zip_test::CommandResult tested =
        run(std::string(zip_test::kPython) + " -m zipfile -t " + quoted(archive));
    EXPECT_EQ(tested.exitCode, 0) << tested.output;
    EXPECT_EQ(tested.output, "Done testing\n");
}

// Each entry as python's zipfile lists it: "name size" lines.
std::string pythonsListing(const fs::path& archive) {
    const zip_test::CommandResult listing =
        run(std::string(zip_test::kPython) +
            " -c 'import sys, zipfile\n"
            "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
            "    print(i.filename, i.file_size)' " +
            quoted(archive));
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    return listing.output;
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
// Why tens of thousands of small entries, packed and read on the calling thread alone, are left
// out under ThreadSanitizer.
constexpr const char* kNothingForThreadSanitizer =
    "no other thread: nothing for ThreadSanitizer to check, and under it the tens of thousands "
    "of entries take half a minute";

class LxZipFormatEdgesTest : public testing::Test {
protected:
    const fs::path sandbox = test_files::sandbox();
    const fs::path files = sandbox / "files";
    const fs::path archive = sandbox / "out.zip";
    const fs::path copy = sandbox / "copy.zip";
};

// The end record counts entries in 16 bits, and 0xFFFF there means "see the zip64 end record"
// to some readers: from 65,535 entries on the count is in a zip64 end record. Each archive reads
// back, copies and unpacks with ours, whole, and passes Info-ZIP and python; the same files give
// the same bytes.
TEST_F(LxZipFormatEdgesTest, AnyNumberOfEntriesPacksIntoAnArchiveEveryReaderReads) {
    if (kThreadSanitizer) {
        GTEST_SKIP() << kNothingForThreadSanitizer;
    }
    const std::vector<fs::path> all = smallFiles(files, 70'000);
    const struct {
        std::size_t count;
        bool zip64;
    } cases[] = {{65'534, false}, {65'535, true}, {70'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<fs::path> paths(all.begin(),
                                          all.begin() + static_cast<std::ptrdiff_t>(c.count));
        LxZip::zipFiles(paths, archive);
        EXPECT_EQ(endsWithZip64Records(archive), c.zip64);

        // Packing read the archive back whole, and so does the copy.
        LxZip::copyArchive(archive, copy);
        expectInfoZipAccepts(copy);
        const std::string python = pythonsListing(copy);
        EXPECT_EQ(std::count(python.begin(), python.end(), '\n'),
                  static_cast<std::ptrdiff_t>(c.count));

        // Every entry unpacks, kept in memory rather than written out.
        std::size_t unpacked = 0;
        std::string kept;
        LxZip::unzipFile(copy, sandbox / "unpacked", {.keeping = [&](const std::string&) {
                             ++unpacked;
                             return &kept;
                         }});
        EXPECT_EQ(unpacked, c.count);
        EXPECT_EQ(kept, "f" + std::to_string(c.count - 1));
    }
    const std::string first = contentOf(archive);
    LxZip::zipFiles(all, archive);
    EXPECT_TRUE(contentOf(archive) == first);
}

// Entries packed from memory are counted the same way.
TEST_F(LxZipFormatEdgesTest, EntriesFromMemoryAreCountedWholeToo) {
    if (kThreadSanitizer) {
        GTEST_SKIP() << kNothingForThreadSanitizer;
    }
    std::vector<LxZipArchiveFile> entries;
    for (int index = 0; index < 65'535; ++index) {
        entries.push_back({"e" + std::to_string(index), {'x'}});
    }
    LxZip::zipData(entries, archive, std::nullopt);
    EXPECT_TRUE(endsWithZip64Records(archive));
    EXPECT_EQ(LxZip::verifiedEntries(archive).size(), entries.size());
    expectInfoZipAccepts(archive);
}

// The end record is found wherever its longest comment puts it, 65,557 bytes from the end; the
// same archive missing its last byte is still no whole archive.
TEST_F(LxZipFormatEdgesTest, ACommentOfAnyLengthIsRead) {
    const fs::path document = put(sandbox / "project.moc", "{\"Uid\":1}");
    LxZip::zipFiles({document}, archive);
    const std::string whole = contentOf(archive);
    const fs::path commented = sandbox / "commented.zip";
    for (const std::size_t length : {65'513U, 65'514U, 65'535U}) {
        SCOPED_TRACE(length);
        std::string bytes = whole + std::string(length, 'c');
        // The end record's comment length, in its last two bytes.
        bytes[whole.size() - 2] = static_cast<char>(length & 0xFF);
        bytes[whole.size() - 1] = static_cast<char>(length >> 8);
        put(commented, bytes);

        EXPECT_EQ(LxZip::verifiedEntries(commented),
                  (std::vector<LxZip::EntrySummary>{{"project.moc", 9, 0xD6266842}}));
        LxZip::copyArchive(commented, copy);
        EXPECT_TRUE(contentOf(copy) == bytes);
        LxZip::unzipFile(commented, sandbox / "unpacked");
        EXPECT_EQ(contentOf(sandbox / "unpacked" / "project.moc"), "{\"Uid\":1}");
        expectInfoZipAccepts(commented);
        expectPythonAccepts(commented);
        EXPECT_EQ(pythonsListing(commented), "project.moc 9\n");

        put(commented, bytes.substr(0, bytes.size() - 1));
        EXPECT_THROW(LxZip::copyArchive(commented, copy), LxZipError);
        EXPECT_TRUE(contentOf(copy) == bytes);
    }
}

}  // namespace
