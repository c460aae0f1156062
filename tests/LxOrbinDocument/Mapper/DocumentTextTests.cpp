// A document's text read in runs while its copy is written out: a run's text goes once it is
// read and copied, and comes back from the copy when the text is read whole after all, whatever
// became of the copy since.
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Mapper/DocumentText.h"
#include "support/ChildProcess.h"
#include "support/FileTestHelpers.h"

namespace {

namespace fs = std::filesystem;

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// A text of `pages` pages of digits.
std::string textOfPages(std::size_t pages) {
    std::string text;
    for (std::size_t at = 0; at < pages * kPage; ++at) {
        text.push_back(static_cast<char>('0' + at % 10));
    }
    return text;
}

// Whether any byte of [begin, end) of `text` reads as zero, as text let go does.
bool wentIn(std::string_view text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin).find('\0') != std::string_view::npos;
}

// Nothing goes before there is a copy to read it back from; a run read before its bytes are
// copied goes once they are, one read after at once; the text around the runs stays, and once
// the whole text is asked for nothing goes any more.
TEST(DocumentText, ARunGoesOnceReadAndCopied) {
    const std::string original = textOfPages(64);
    DocumentText text(original);
    text.runRead(100, 20 * kPage);
    EXPECT_FALSE(wentIn(text.forReadingInRuns(), 0, text.size()));

    ASSERT_TRUE(text.writeCopy(test_files::sandbox() / "copy.moc", 16 * kPage));
    const std::string_view read = text.forReadingInRuns();
    EXPECT_TRUE(wentIn(read, 100, 20 * kPage));
    text.runRead(24 * kPage, 30 * kPage);
    EXPECT_TRUE(wentIn(read, 24 * kPage, 30 * kPage));
    EXPECT_EQ(read.substr(20 * kPage, 4 * kPage), original.substr(20 * kPage, 4 * kPage));
    EXPECT_EQ(read.substr(30 * kPage), original.substr(30 * kPage));

    EXPECT_EQ(text.whole(), original);
    text.runRead(40 * kPage, 50 * kPage);
    EXPECT_EQ(text.forReadingInRuns(), original);
}

struct CopyEnding {
    const char* name;
    // Writes the copy at `path` as this ending has it, in a child process; answers whether
    // writeCopy reported it written.
    std::function<bool(DocumentText& text, const fs::path& path)> write;
    bool written;
};

// What went comes back from the copy whether it was completed, removed since, or cut short by a
// file-size limit after the runs that went; runs whose bytes did not reach the copy never went.
TEST(DocumentText, WhatWentComesBackWhateverBecameOfTheCopy) {
    const std::string original = textOfPages(32);
    const CopyEnding endings[] = {
        {"completed",
         [](DocumentText& text, const fs::path& path) { return text.writeCopy(path, 8 * kPage); },
         true},
        {"completed and removed",
         [](DocumentText& text, const fs::path& path) {
             const bool written = text.writeCopy(path, 8 * kPage);
             fs::remove(path);
             return written;
         },
         true},
        {"cut short after 12 pages",
         [](DocumentText& text, const fs::path& path) {
             const struct rlimit limit = {12 * kPage, 12 * kPage};
             if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
                 ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                 throw std::runtime_error("could not limit the file size");
             }
             return text.writeCopy(path, 8 * kPage);
         },
         false},
    };
    for (const CopyEnding& ending : endings) {
        SCOPED_TRACE(ending.name);
        const fs::path path = test_files::sandbox() / "copy.moc";
        // In a child: the file-size limit must not reach the test runner.
        const std::string outcome = child_process::run({}, [&] {
            DocumentText text(original);
            text.runRead(0, 8 * kPage);
            text.runRead(8 * kPage, 16 * kPage);
            if (ending.write(text, path) != ending.written) {
                return std::string("the copy was reported otherwise");
            }
            const std::string_view read = text.forReadingInRuns();
            if (!wentIn(read, 0, 8 * kPage)) {
                return std::string("the first run did not go");
            }
            if (wentIn(read, 8 * kPage, 16 * kPage) == !ending.written) {
                return std::string("the second run went only partly copied, or stayed copied");
            }
            return text.whole() == original ? std::string() : std::string("not read back");
        });
        EXPECT_EQ(outcome, "");
        fs::remove(path);
    }
}

}  // namespace
