/*
 * Runs HTTP transfers against a raw server whose answer each test sets, and checks how coded
 * bodies are decoded. plainText builds a body of at least 64 KiB, and coded_bodies wraps it in a
 * content coding and a framing. AnswerServer keeps that answer under a mutex and sends it to every
 * connection, while the fixture's fetch and download run the transfer. The tests cover whole
 * bodies for every coding and framing, bodies whose coded data ends early, and codings that are
 * stacked, malformed or unknown. One test also checks ContentDecoder directly when an answer names
 * more than five codings.
 */
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Quiescence.h"
#include "platform/http/ContentDecoder.h"
#include "platform/http/SessionTesting.h"
#include "support/CodedBodies.h"
#include "support/FileTestHelpers.h"
#include "support/RawHttpServer.h"

namespace {

using namespace session_testing;
using coded_bodies::Framing;

// Lines that compress well but not to nothing: a cut in the middle of the coded data leaves
// most of them decodable.
std::string plainText() {
    std::string text;
    // The loop stops on size, not on a line count, so the text is at least 64 KiB: the first line
    // that brings it to 65536 bytes or more is the last one.
    for (int line = 0; text.size() < 64 * 1024; ++line) {
        text += "line " + std::to_string(line * 7919 % 10007) + " of the answer\n";
    }
    return text;
}

// The loops cross these four codings with the two framings below, so each test sends eight
// answers.
const char* const kCodings[] = {"gzip", "deflate", "br", "zstd"};
const Framing kFramings[] = {Framing::contentLength, Framing::chunked};

std::string framingName(Framing framing) {
    return framing == Framing::contentLength ? "Content-Length" : "chunked";
}

// Serves the answer set last to every connection.
class AnswerServer {
public:
    // The test thread calls this while a connection may be reading the answer on the server's
    // thread, so it takes the lock.
    void set(std::string answer) {
        const std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::string url() const { return server_.url("/body"); }

private:
    // Returns a copy taken under the lock, so the handler's send runs after the lock is released.
    std::string current() const {
        const std::lock_guard lock(mutex_);
        return answer_;
    }

    mutable std::mutex mutex_;
    std::string answer_;
    // Declared after the mutex and the answer its handler reads, so it is built after them and
    // destroyed before them.
    RawHttpServer server_{[this](const RawHttpServer::Connection& peer) { peer.send(current()); }};
};

class CompressedBodyTest : public HttpSessionTest {
protected:
    AnswerServer raw;
};

TEST_F(CompressedBodyTest, ArrivesDecodedWhateverItsFraming) {
    const std::string text = plainText();
    for (const char* coding : kCodings) {
        for (const Framing framing : kFramings) {
            SCOPED_TRACE(std::string(coding) + ", " + framingName(framing));
            raw.set(coded_bodies::answer(coding, framing, coded_bodies::coded(coding, text)));

            // Each pass sets a new answer before fetching, so every combination gets its own body.
            const auto outcome = fetch(get(raw.url()));

            // The streamed message is evaluated only when the assertion fails, so the error is
            // dereferenced only when it is set.
            ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
            EXPECT_EQ(textOf(*outcome.data), text);
        }
    }
}

// The framing says the body is whole; only the coded data inside it knows it is not.
TEST_F(CompressedBodyTest, CutShortFailsAndLeavesNothing) {
    const std::string text = plainText();
    struct Cut {
        const char* name;
        std::size_t (*keep)(std::size_t codedSize);
    };
    // For a coded size of 1000, the first cut keeps 500 bytes and the second keeps 996.
    const Cut cuts[] = {
        {"cut in half", [](std::size_t size) { return size / 2; }},
        {"without its last bytes", [](std::size_t size) { return size - 4; }},
    };
    for (const char* coding : kCodings) {
        for (const Framing framing : kFramings) {
            for (const Cut& cut : cuts) {
                SCOPED_TRACE(std::string(coding) + ", " + framingName(framing) + ", " + cut.name);
                const std::string whole = coded_bodies::coded(coding, text);
                // The framing is built around the shortened data, so the lengths or chunks it
                // declares match what is sent, and only the coded data is unfinished.
                raw.set(
                    coded_bodies::answer(coding, framing, whole.substr(0, cut.keep(whole.size()))));

                const auto fetched = fetch(get(raw.url()));
                // The same answer is both fetched into memory and downloaded, so both paths must
                // notice that the coding does not end.
                const auto downloaded = download(get(raw.url()));

                EXPECT_FALSE(fetched.data);
                EXPECT_FALSE(fetched.response);
                ASSERT_TRUE(fetched.error);
                EXPECT_EQ(fetched.error->code(), TransferError::Code::failed);
                EXPECT_EQ(fetched.error->localizedDescription(),
                          "The answer's body is cut short: its \"" + std::string(coding) +
                              "\" data does not end");
                EXPECT_FALSE(downloaded.outcome.location);
                ASSERT_TRUE(downloaded.outcome.error);
                EXPECT_EQ(downloaded.outcome.error->code(), TransferError::Code::failed);
            }
        }
    }
    // Once waitForQuiescence reports within five seconds, the sandbox must be empty: none of the
    // failed downloads leaves a temporary file behind.
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 0);
}

// The raw deflate some servers send as "deflate": the zlib format without its two bytes of
// header and four of check.
std::string rawDeflate(const std::string& text) {
    const std::string zlib = coded_bodies::coded("deflate", text);
    // The zlib format has a two-byte header and a four-byte check at its end. For a 100-byte zlib
    // stream, this keeps bytes 2 to 95, which is 94 bytes of raw deflate.
    return zlib.substr(2, zlib.size() - 6);
}

TEST_F(CompressedBodyTest, CodingsAreUndoneInTurnAndWhatIsNoneOfThemFails) {
    using coded_bodies::coded;
    const std::string text = plainText();
    const std::string gzip = coded("gzip", text);
    struct Case {
        const char* name;
        std::string codings;
        std::string body;
        // The decoded body, or the failure's description.
        std::string expected;
        bool fails;
    };
    // Codings are listed in the order they were applied, so "gzip, br" means gzip then br, and the
    // decoder must undo br first. In the inner-cut case, br wraps gzip data that was already cut,
    // so only the gzip stage finds its data unfinished.
    const Case cases[] = {
        {"identity", "identity", "as sent", "as sent", false},
        {"an empty body", "gzip", "", "", false},
        {"x-gzip", "x-gzip", gzip, text, false},
        {"raw deflate", "deflate", rawDeflate(text), text, false},
        {"two codings in the order applied", "gzip, br", coded("br", gzip), text, false},
        {"two zstd frames", "zstd", coded("zstd", "one ") + coded("zstd", "two"), "one two", false},
        {"an inner coding cut short", "gzip, br", coded("br", gzip.substr(0, gzip.size() / 2)),
         "The answer's body is cut short: its \"gzip\" data does not end", true},
        {"not what its coding says", "gzip", "plain text",
         "The answer's body is not valid \"gzip\" data", true},
        {"bytes after its end", "gzip", gzip + "more",
         "The answer's body is not valid \"gzip\" data", true},
        {"an unknown coding", "compress", "x",
         "The answer's content coding \"compress\" is not supported", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw.set(coded_bodies::answer(c.codings, Framing::contentLength, c.body));

        const auto outcome = fetch(get(raw.url()));

        // fails decides whether expected is compared with the decoded text or with the failure's
        // description.
        if (c.fails) {
            EXPECT_FALSE(outcome.data);
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->localizedDescription(), c.expected);
        } else {
            ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
            EXPECT_EQ(textOf(*outcome.data), c.expected);
        }
    }
}

// libcurl refuses such an answer itself; the decoder does not count on it.
TEST(ContentDecoderTest, RefusesMoreThanFiveCodings) {
    // The three values name seven codings, or six if identity is left out, and either count is
    // above five. The sink accepts everything, so any refusal comes from the decoder itself.
    platform::http::ContentDecoder decoder({"gzip, br, zstd", "identity", "deflate, br, gzip"},
                                           [](const char*, std::size_t) { return true; });

    // The count is checked on the first write: a single byte is refused, and problem() then holds
    // the reason.
    EXPECT_FALSE(decoder.write("x", 1));
    EXPECT_EQ(decoder.problem(), "The answer names more than 5 content codings");
}

}  // namespace
