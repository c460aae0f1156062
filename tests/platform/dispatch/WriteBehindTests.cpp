#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/WriteBehind.h"
#include "platform/foundation/AtomicFile.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// A stream of `count` pieces of `size` bytes each, every piece told apart by its bytes.
std::vector<std::string> piecesOf(std::size_t count, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t index = 0; index < count; ++index) {
        pieces.emplace_back(size, static_cast<char>('a' + index % 26));
    }
    return pieces;
}

struct Stream {
    std::size_t pieces;
    std::size_t pieceSize;
    std::size_t waiting;
};

class WriteBehindStream : public testing::TestWithParam<Stream> {};

// The file holds every piece in the order added, whichever side runs ahead.
TEST_P(WriteBehindStream, WritesEveryPieceInOrder) {
    const Stream stream = GetParam();
    const fs::path path = test_files::sandbox() / "project.moc";
    const std::vector<std::string> pieces = piecesOf(stream.pieces, stream.pieceSize);
    std::string expected;
    platform::AtomicFileWriter file(path);
    {
        platform::WriteBehind behind([&file](std::string_view piece) { file.write(piece); },
                                     stream.waiting);
        for (const std::string& piece : pieces) {
            behind.add(piece);
            behind.add({});
            expected += piece;
        }
        behind.finish();
    }
    file.commit(platform::AtomicFileWriter::Durability::unflushed);
    EXPECT_EQ(test_files::contentOf(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, WriteBehindStream,
                         testing::Values(Stream{0, 0, 4}, Stream{1, 10, 4}, Stream{300, 7, 1},
                                         Stream{64, 1 << 16, 4}, Stream{9, 1 << 20, 2},
                                         Stream{50, 3, 0}));

// What the write throws reaches the caller, and nothing after the failed piece is written.
TEST(WriteBehind, AFailedWriteIsThrownAndEndsTheStream) {
    std::vector<std::string> written;
    platform::WriteBehind behind([&written](std::string_view piece) {
        if (written.size() == 2) {
            throw std::runtime_error("disk full");
        }
        written.emplace_back(piece);
    });
    try {
        for (const std::string& piece : piecesOf(1000, 16)) {
            behind.add(piece);
        }
        behind.finish();
        FAIL() << "the failure was not thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_EQ(written, (std::vector<std::string>{std::string(16, 'a'), std::string(16, 'b')}));
}

// A failure thrown only once every piece was added still reaches finish().
TEST(WriteBehind, AFailureOfTheLastPieceIsThrownByFinish) {
    platform::WriteBehind behind([](std::string_view piece) {
        if (piece == "last") {
            throw std::runtime_error("closed");
        }
    });
    behind.add("first");
    behind.add("last");
    EXPECT_THROW(behind.finish(), std::runtime_error);
}

// A single piece has nothing to overlap: finish() writes it on the caller's thread, and what
// the write throws comes straight from there. A second piece starts the writing thread.
TEST(WriteBehind, OnePieceIsWrittenByFinishOnTheCallersThread) {
    std::vector<std::thread::id> writers;
    const auto noteWriter = [&writers](std::string_view) {
        writers.push_back(std::this_thread::get_id());
    };
    {
        platform::WriteBehind behind(noteWriter);
        behind.add("only");
        EXPECT_TRUE(writers.empty());
        behind.finish();
    }
    EXPECT_EQ(writers, std::vector<std::thread::id>{std::this_thread::get_id()});

    writers.clear();
    {
        platform::WriteBehind behind(noteWriter);
        behind.add("first");
        behind.add("second");
        behind.finish();
    }
    ASSERT_EQ(writers.size(), 2U);
    EXPECT_NE(writers[0], std::this_thread::get_id());

    platform::WriteBehind failing([](std::string_view) { throw std::runtime_error("read-only"); });
    failing.add("only");
    EXPECT_THROW(failing.finish(), std::runtime_error);
}

// While the write is held, the caller gets only as far as the pieces allowed to wait (and
// the one in hand); let go on, what was written is in order.
TEST(WriteBehind, WaitingIsBounded) {
    constexpr std::size_t kWaiting = 3;
    TestLatch gate(1);
    std::vector<std::string> written;
    std::atomic<std::size_t> added{0};
    {
        platform::WriteBehind behind(
            [&](std::string_view piece) {
                gate.wait();
                written.emplace_back(piece);
            },
            kWaiting);
        std::promise<void> stopped;
        std::thread adder([&] {
            for (const std::string& piece : piecesOf(20, 4)) {
                behind.add(piece);
                ++added;
            }
            stopped.set_value();
        });
        // The adder stops once the pieces waiting are all taken; it would finish within far
        // less than this if add() did not wait.
        EXPECT_EQ(stopped.get_future().wait_for(std::chrono::milliseconds(200)),
                  std::future_status::timeout);
        EXPECT_LE(added.load(), kWaiting + 1);
        gate.countDown();
        adder.join();
        EXPECT_EQ(added.load(), 20U);
    }
    EXPECT_GE(written.size(), 1U);
    EXPECT_LE(written.size(), 20U);
    for (std::size_t index = 0; index < written.size(); ++index) {
        EXPECT_EQ(written[index], std::string(4, static_cast<char>('a' + index)));
    }
}

// Dropped while the first write is held: that piece is let through, the rest never written.
TEST(WriteBehind, GivingUpDropsThePiecesStillWaiting) {
    TestLatch gate(1);
    std::promise<void> firstStarted;
    std::vector<std::string> written;
    std::thread opener;
    {
        platform::WriteBehind behind([&](std::string_view piece) {
            if (written.empty()) {
                firstStarted.set_value();
                gate.wait();
            }
            written.emplace_back(piece);
        });
        behind.add("first");
        behind.add("second");
        firstStarted.get_future().wait();
        behind.add("third");
        opener = std::thread([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.countDown();
        });
    }
    opener.join();
    EXPECT_EQ(written, std::vector<std::string>{"first"});
}

}  // namespace
