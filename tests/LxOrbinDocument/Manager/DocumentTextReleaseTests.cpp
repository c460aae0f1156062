// A document's text read in runs while it is written out: a run's text goes once it is read and
// written, and is read back from the written file when the text is read whole after all.
#include <cstddef>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Manager/internal/DocumentTextRelease.h"
#include "platform/foundation/FileSystemError.h"
#include "support/FileTestHelpers.h"

namespace {

namespace fs = std::filesystem;
using lx::internal::DocumentTextRelease;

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
bool wentIn(const std::string& text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin).find('\0') != std::string::npos;
}

// A run read before its bytes are written stays until they are; one read after goes at once;
// the text around the runs stays.
TEST(DocumentTextRelease, ARunGoesOnceReadAndWritten) {
    const std::string original = textOfPages(64);
    std::string text = original;
    DocumentTextRelease release(text, test_files::sandbox() / "unwritten.moc");
    const TextRelease told = release.release();

    told.runRead(100, 20 * kPage);
    release.writtenUpTo(16 * kPage);
    EXPECT_FALSE(wentIn(text, 0, text.size()));
    release.writtenUpTo(32 * kPage);
    EXPECT_TRUE(wentIn(text, 100, 20 * kPage));
    told.runRead(24 * kPage, 30 * kPage);
    EXPECT_TRUE(wentIn(text, 24 * kPage, 30 * kPage));
    EXPECT_EQ(text.substr(20 * kPage, 4 * kPage), original.substr(20 * kPage, 4 * kPage));
    told.runRead(40 * kPage, 50 * kPage);
    EXPECT_EQ(text.substr(30 * kPage), original.substr(30 * kPage));
}

// Turning to the whole text reads back what went from the written file, and nothing more goes;
// text that never went is not read back, even when it could not be written.
TEST(DocumentTextRelease, TheWholeTextIsRestoredFromTheWrittenFile) {
    const std::string original = textOfPages(16);
    const fs::path written = test_files::put(test_files::sandbox() / "project.moc", original);
    {
        std::string text = original;
        DocumentTextRelease release(text, written);
        const TextRelease told = release.release();
        release.writtenUpTo(text.size());
        told.runRead(0, 8 * kPage);
        ASSERT_TRUE(wentIn(text, 0, 8 * kPage));
        release.writeFinished(true);
        told.restore();
        EXPECT_EQ(text, original);
        told.runRead(8 * kPage, 16 * kPage);
        EXPECT_EQ(text, original);
    }
    {
        std::string text = original;
        DocumentTextRelease release(text, test_files::sandbox() / "unwritten.moc");
        const TextRelease told = release.release();
        told.runRead(0, 8 * kPage);
        release.writeFinished(false);
        told.restore();
        EXPECT_EQ(text, original);
    }
    fs::remove(written);
}

// Text that went cannot come back when the file was not completed: the restoring fails.
TEST(DocumentTextRelease, RestoringFailsWithoutTheWrittenFile) {
    const std::string original = textOfPages(16);
    std::string text = original;
    DocumentTextRelease release(text, test_files::sandbox() / "unwritten.moc");
    const TextRelease told = release.release();
    release.writtenUpTo(8 * kPage);
    told.runRead(0, 8 * kPage);
    release.writeFinished(false);
    EXPECT_THROW(told.restore(), platform::FileSystemError);
}

}  // namespace
