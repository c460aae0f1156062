/*
 * Exercises Session's data and download transfers against local test servers, from what reaches
 * the server to how each kind of failure is reported. Most tests route paths on the fixture's
 * server, run a transfer through fetch or download, and check the outcome's response, data or
 * error against the requests the server recorded. A few tests build a RawHttpServer that
 * misbehaves at the byte level. Refusals must happen before any byte is sent. Several download
 * tests wait for quiescence and then check that the sandbox holds no leftover temporary file.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Quiescence.h"
#include "platform/http/HttpSession.h"
#include "platform/http/SessionTesting.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"
#include "support/LocalHttpServer.h"
#include "support/RawHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedSessionLimits.h"

namespace {

using namespace session_testing;

// The two X-Tag lines around another header check that repeated fields are sent as separate lines
// in the given order, neither merged nor deduplicated.
TEST_F(HttpSessionTest, SendsMethodHeadersInOrderAndBody) {
    server.route("/echo", {.status = 201, .headers = {{"X-Answer", "42"}}, .body = "made"});
    Request request = get(server.url("/echo"));
    request.method = "PUT";
    request.headers = {{"X-Tag", "first"}, {"X-Other", "o"}, {"X-Tag", "second"}};
    request.body = Bytes{'a', 'b', 'c'};

    const auto outcome = fetch(request);

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode, 201);
    EXPECT_EQ(textOf(*outcome.data), "made");
    const auto answer =
        std::find_if(outcome.response->headers.begin(), outcome.response->headers.end(),
                     [](const auto& header) { return header.field == "X-Answer"; });
    ASSERT_NE(answer, outcome.response->headers.end());
    EXPECT_EQ(answer->value, "42");
    // This test sends one request, so the first one the server recorded is it.
    const auto received = server.requests().at(0);
    EXPECT_EQ(received.method, "PUT");
    EXPECT_EQ(received.body, "abc");
    EXPECT_EQ(received.values("X-Tag"), (std::vector<std::string>{"first", "second"}));
    // A body on its own must not make the session add a Content-Type.
    EXPECT_TRUE(received.values("Content-Type").empty());
}

TEST_F(HttpSessionTest, MethodsArriveAsGivenAndHeadCompletesWithoutBody) {
    server.route("/any", {.body = "body"});
    for (const char* method : {"GET", "POST", "DELETE", "OPTIONS", "HEAD"}) {
        SCOPED_TRACE(method);
        Request request = get(server.url("/any"));
        request.method = method;

        const auto outcome = fetch(request);

        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode, 200);
        EXPECT_EQ(server.requests().back().method, method);
        // HEAD completes with empty data even though the route has a body, because an answer to
        // HEAD carries none.
        EXPECT_EQ(textOf(*outcome.data), std::string(method) == "HEAD" ? "" : "body");
    }
}

TEST_F(HttpSessionTest, CompressedBodiesArriveDecoded) {
    const std::string text(4000, 'a');
    server.route("/text", {.headers = {{"Content-Type", "text/plain"}}, .body = text});

    const auto outcome = fetch(get(server.url("/text")));

    ASSERT_TRUE(outcome.response);
    const auto& headers = outcome.response->headers;
    const auto encoding = std::find_if(headers.begin(), headers.end(), [](const auto& header) {
        return header.field == "Content-Encoding";
    });
    // Without this header, the check below would also pass on an uncompressed answer and so prove
    // nothing about decoding.
    ASSERT_NE(encoding, headers.end()) << "the server sent the text uncompressed";
    EXPECT_EQ(textOf(*outcome.data), text);
}

TEST_F(HttpSessionTest, FollowsRedirectsButNotAMovedAnswerWithoutLocation) {
    server.route("/old", {.status = 301, .headers = {{"Location", "/new"}}});
    server.route("/new", {.body = "moved here"});
    // A 301 without a Location has nowhere to go. The transfer ends with that 301 as its answer
    // rather than failing.
    server.route("/nowhere", {.status = 301});

    const auto redirected = fetch(get(server.url("/old")));
    const auto stranded = fetch(get(server.url("/nowhere")));

    EXPECT_EQ(redirected.response->statusCode, 200);
    EXPECT_EQ(textOf(*redirected.data), "moved here");
    EXPECT_EQ(stranded.response->statusCode, 301);
}

TEST_F(HttpSessionTest, RefusesRedirectsToOtherSchemes) {
    // The redirect target is a readable file, so following it would hand out the file's content.
    // The outcome must instead have no response and an error.
    const auto secret = test_files::put(test_files::sandbox() / "secret.txt", "secret");
    server.route("/to-file",
                 {.status = 302, .headers = {{"Location", Url::fileURL(secret).string()}}});

    const auto outcome = fetch(get(server.url("/to-file")));

    EXPECT_FALSE(outcome.response);
    ASSERT_TRUE(outcome.error);
}

TEST_F(HttpSessionTest, ARefusedConnectionIsAnErrorWithoutResponse) {
    const auto outcome = fetch(get(LocalHttpServer::refusedUrl()));

    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.data);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), TransferError::Code::cannotConnect);
}

TEST_F(HttpSessionTest, OtherSchemesGetAnAnswerThatIsNotHttp) {
    const auto secret = test_files::put(test_files::sandbox() / "secret.txt", "secret");

    // Fetched directly, a file URL yields a response that is not HTTP and empty data, even though
    // the file holds six bytes.
    const auto outcome = fetch(Request{.url = Url::fileURL(secret)});

    ASSERT_TRUE(outcome.response);
    EXPECT_FALSE(outcome.response->isHttp());
    EXPECT_TRUE(outcome.data->empty());
}

TEST_F(HttpSessionTest, RefusesHeadersAndMethodsThatCouldSplitTheRequest) {
    server.route("/any", {});
    Request badHeader = get(server.url("/any"));
    // A CR LF inside a header value or a method would start a new header or request line on the
    // wire.
    badHeader.headers = {{"X-Tag", "a\r\nX-Injected: 1"}};
    Request badMethod = get(server.url("/any"));
    badMethod.method = "GET /other HTTP/1.1\r\n";

    for (const auto& request : {badHeader, badMethod}) {
        const auto outcome = fetch(request);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), TransferError::Code::invalidRequest);
    }
    // Both refusals happen before connecting, so the server records no request at all.
    EXPECT_TRUE(server.requests().empty());
}

// A framing that is not the body's would make the server take part of the body, or the start of
// what follows, as a request of its own. A transfer coding after "chunked", or none, leaves the
// body's end to each server's own reading: libcurl would add a length of its own beside it, or
// chunk a body the header says is coded otherwise.
TEST_F(HttpSessionTest, RefusesAFramingThatIsNotTheBodysBeforeSendingAnything) {
    server.route("/any", {});
    struct Case {
        const char* trace;
        const char* method;
        std::vector<platform::http::Header> headers;
        std::optional<Bytes> body;
        bool refused;
    };
    const Bytes body{'a', 'b', 'c'};
    // Header names are matched in any case, as the lowercase names show. Every body here is three
    // bytes, so only a length of 3 matches it, and a length of 0 is accepted only when there is no
    // body.
    const Case cases[] = {
        {"shorter", "POST", {{"Content-Length", "1"}}, body, true},
        {"longer", "POST", {{"content-length", "30"}}, body, true},
        {"no body", "GET", {{"Content-Length", "5"}}, std::nullopt, true},
        {"not a number", "POST", {{"Content-Length", "3x"}}, body, true},
        {"signed", "POST", {{"Content-Length", "+3"}}, body, true},
        {"one of two wrong",
         "POST",
         {{"Content-Length", "3"}, {"Content-Length", "4"}},
         body,
         true},
        {"next to an encoding",
         "POST",
         {{"Content-Length", "3"}, {"Transfer-Encoding", "chunked"}},
         body,
         true},
        {"a coding other than chunked", "POST", {{"Transfer-Encoding", "gzip"}}, body, true},
        {"identity", "POST", {{"Transfer-Encoding", "identity"}}, body, true},
        {"chunked then gzip", "POST", {{"Transfer-Encoding", "chunked, gzip"}}, body, true},
        {"chunked twice", "POST", {{"Transfer-Encoding", "chunked, chunked"}}, body, true},
        {"an empty coding", "POST", {{"transfer-encoding", "gzip, , chunked"}}, body, true},
        {"no coding", "POST", {{"Transfer-Encoding", ""}}, body, true},
        {"a later line",
         "POST",
         {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "gzip"}},
         body,
         true},
        {"a coding's parameter", "POST", {{"Transfer-Encoding", "chunked;q=1"}}, body, true},
        {"no body to chunk", "DELETE", {{"Transfer-Encoding", "chunked"}}, std::nullopt, true},
        {"the body's length", "POST", {{"Content-Length", "3"}}, body, false},
        {"zero without a body", "GET", {{"Content-Length", "0"}}, std::nullopt, false},
        {"chunked", "POST", {{"Transfer-Encoding", "chunked"}}, body, false},
        {"chunked in any case", "POST", {{"Transfer-Encoding", " Chunked\t"}}, body, false},
    };
    // Counts the accepted cases. After each case the server must hold exactly that many requests,
    // so a refused request never reaches it.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        Request request = get(server.url("/any"));
        request.method = c.method;
        request.headers = c.headers;
        request.body = c.body;
        const auto outcome = fetch(request);
        if (c.refused) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code(), TransferError::Code::invalidRequest);
        } else {
            EXPECT_FALSE(outcome.error);
            ++sent;
            const auto received = server.requests().back();
            EXPECT_EQ(received.body, c.body ? textOf(*c.body) : "");
            // An accepted request carries exactly one framing header, so the session has not added
            // a Content-Length beside a Transfer-Encoding, or the reverse.
            EXPECT_EQ(received.values("Content-Length").size() +
                          received.values("Transfer-Encoding").size(),
                      1u)
                << "one framing";
        }
        EXPECT_EQ(server.requests().size(), sent);
    }
}

// libcurl reads a bound of 0 as none at all, refuses one below 0 or one it cannot hold and then
// keeps none: each would let a silent server hold the transfer for ever.
TEST_F(HttpSessionTest, TimeBoundsOfZeroOrLessOrBeyondLibcurlAreRefusedBeforeAnythingIsSent) {
    server.route("/any", {.body = "answered"});
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    struct Case {
        const char* trace;
        seconds idleTimeout;
        Session::Limits limits;
        bool download = false;
    };
    // Default limits, for the cases that vary only the idle time.
    const Session::Limits usual;
    // 30 * 24 * 3600 is 2,592,000 seconds, or 2,592,000,000 milliseconds.
    const Case cases[] = {
        {"no idle time", seconds(0), usual},
        {"a negative idle time", seconds(-5), usual},
        {"an idle time of 30 days", seconds(30 * 24 * 3600), usual},
        {"no time for data", seconds(60), {.dataTimeLimit = milliseconds(0)}},
        {"a negative time for data", seconds(60), {.dataTimeLimit = milliseconds(-1)}},
        {"no time for a download", seconds(60), {.downloadTimeLimit = milliseconds(0)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // The limits hold only for this pass, so a case never inherits the previous case's limits.
        const ScopedSessionLimits limits(c.limits);
        Request request = get(server.url("/any"));
        request.idleTimeout = c.idleTimeout;

        // The download time limit applies only to downloads, so that case runs download instead of
        // fetch.
        const auto error = c.download ? download(request).outcome.error : fetch(request).error;

        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), TransferError::Code::invalidRequest);
    }
    // No case reached the server; this is checked once, after all of them.
    EXPECT_TRUE(server.requests().empty());
}

// A peer that keeps sending trailer lines after a chunked body, until the client stops reading
// or ten seconds have passed.
TEST_F(HttpSessionTest, EndlessTrailersFailTheTransferOnceAndStopTheReading) {
    RawHttpServer endless([](const RawHttpServer::Connection& peer) {
        // Sends a two-byte chunk and the last chunk, but never the blank line that ends the
        // trailers, so the client keeps reading header lines.
        if (!peer.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n")) {
            return;
        }
        // The block is built once and sent over and over. Each line is 55 to 57 bytes, so one
        // block is about 56 KB.
        const std::string lines = [] {
            std::string text;
            for (int line = 0; line < 1000; ++line) {
                text += "X-Trailer-" + std::to_string(line) + ": " + std::string(40, 't') + "\r\n";
            }
            return text;
        }();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // send returns false once the client has stopped reading, which ends the loop well before
        // the ten seconds are up.
        while (std::chrono::steady_clock::now() < giveUp && peer.send(lines)) {
        }
    });
    // The handler runs on another thread and may outlive this scope if the wait fails. Its state
    // is therefore held by shared pointers that it captures by value.
    auto completions = std::make_shared<std::atomic<int>>(0);
    auto outcome = std::make_shared<std::optional<DataOutcome>>();
    auto done = std::make_shared<TestLatch>(1);
    Session::shared().data(get(endless.url("/trailers")), [=](DataOutcome result) {
        // The count checks that the failure is reported exactly once.
        ++*completions;
        outcome->emplace(std::move(result));
        done->countDown();
    });

    ASSERT_TRUE(done->wait(std::chrono::seconds(20)));
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    EXPECT_EQ(completions->load(), 1);
    ASSERT_TRUE(outcome->value().error);
    // Trailer lines count against the same 262144-byte bound as header lines. Further down, 32 <<
    // 20 is 33,554,432 bytes.
    EXPECT_EQ(outcome->value().error->localizedDescription(),
              "The answer's header lines are longer than 262144 bytes");
    // What the sockets' buffers hold besides what was read: far below what ten seconds carry.
    EXPECT_LT(endless.bytesSent(), std::uint64_t{32} << 20);
}

TEST_F(HttpSessionTest, CancelAbortsATransferWaitingForItsAnswer) {
    server.route("/slow", {.body = "late", .delay = std::chrono::seconds(30)});
    auto outcome = std::make_shared<std::optional<DataOutcome>>();
    auto done = std::make_shared<TestLatch>(1);
    const auto task =
        Session::shared().data(get(server.url("/slow")), [outcome, done](DataOutcome result) {
            outcome->emplace(std::move(result));
            done->countDown();
        });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Cancelling only once the server holds the request tests a transfer that is waiting for its
    // answer, not one still connecting.
    while (server.requests().empty() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::yield();  // bounded: until the request is in the server's hands
    }

    task->cancel();

    ASSERT_TRUE(done->wait(std::chrono::seconds(5)));
    ASSERT_TRUE(outcome->value().error);
    EXPECT_EQ(outcome->value().error->code(), TransferError::Code::cancelled);
}

// The time-out counts time without progress: a silent server fails the transfer, a slow one
// that keeps sending does not, however long it takes in all.
TEST_F(HttpSessionTest, TheTimeOutEndsOnlyTransfersWithoutProgress) {
    server.route("/silent", {.body = "late", .delay = std::chrono::seconds(30)});
    // Five chunks sent 400 ms apart take about two seconds in all, which is past the one-second
    // idle bound, yet no single gap reaches it.
    server.route("/trickle",
                 {.chunks = {"a", "b", "c", "d", "e"}, .pause = std::chrono::milliseconds(400)});
    Request silent = get(server.url("/silent"));
    silent.idleTimeout = std::chrono::seconds(1);
    Request trickle = get(server.url("/trickle"));
    trickle.idleTimeout = std::chrono::seconds(1);

    const auto stalled = fetch(silent);
    const auto slow = fetch(trickle);

    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->code(), TransferError::Code::timedOut);
    ASSERT_TRUE(slow.response);
    EXPECT_EQ(textOf(*slow.data), "abcde");
}

// libcurl keeps the first error it meets in a transfer, also one it recovers from: here the
// reset of a connection kept alive after a redirect, which it retries on a new connection that
// then stays silent.
TEST_F(HttpSessionTest, ATimeOutIsDescribedAsOneAfterAnErrorRecoveredFrom) {
    std::atomic<int> connections{0};
    std::atomic<bool> reset{false};
    // The first connection answers with a redirect, reads the next request sent over the same
    // kept-alive connection, and then closes with a reset. Every later connection stays silent
    // until the client closes it.
    RawHttpServer server([&](const RawHttpServer::Connection& peer) {
        if (++connections == 1) {
            if (peer.send("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n") &&
                peer.readRequest()) {
                // This is reached only after the redirect was sent and the next request was read
                // on the same connection, and its result must be true below.
                reset = peer.resetOnClose();
            }
            return;
        }
        peer.awaitClose();
    });
    Request request = get(server.url("/first"));
    request.idleTimeout = std::chrono::seconds(1);

    const auto outcome = fetch(request);

    EXPECT_TRUE(reset.load());
    // Two connections show that the transfer was retried on a new connection after the reset
    // instead of failing at once.
    EXPECT_EQ(connections.load(), 2);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), TransferError::Code::timedOut);
    // The description belongs to the time-out, not to the earlier reset that libcurl recovered
    // from.
    EXPECT_EQ(outcome.error->localizedDescription(), "Timeout was reached");
}

// A peer that sends a byte now and then never trips the idle time-out; the time limit in all
// ends such a transfer, and a download's temporary file goes with it.
TEST_F(HttpSessionTest, TransfersEndAtTheirTimeLimitHoweverTheyKeepMoving) {
    // routePastSmallLimits adds /trickle and /large, the routes these tests use to go past the
    // small limits.
    const ScopedSessionLimits limits(ScopedSessionLimits::small());
    routePastSmallLimits(server);

    const auto data = fetch(get(server.url("/trickle")));
    const auto downloaded = download(get(server.url("/trickle")));

    ASSERT_TRUE(data.error);
    EXPECT_EQ(data.error->code(), TransferError::Code::timedOut);
    EXPECT_FALSE(data.data);
    ASSERT_TRUE(downloaded.outcome.error);
    EXPECT_EQ(downloaded.outcome.error->code(), TransferError::Code::timedOut);
    EXPECT_FALSE(downloaded.outcome.location);
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    // Once work has quiesced, the timed-out download's temporary file is gone from the sandbox.
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 0);
}

// Counted as the body arrives, decoded, whether or not the answer declared its length: none of
// a larger body is handed out. A download goes to disk and is not bounded so.
TEST_F(HttpSessionTest, BodiesReadIntoMemoryAreBoundedAndALargerOneFailsWhole) {
    const ScopedSessionLimits limits(ScopedSessionLimits::small());
    routePastSmallLimits(server);
    // The failure message sets the bound at 1000 bytes, so a body of exactly 1000 bytes is still
    // accepted and 1001 is the first size over it.
    server.route("/exact", {.body = std::string(1000, 'x')});
    // This sends 1200 bytes in two chunks with no declared length, so only counting the body as it
    // arrives can catch it.
    server.route("/chunked", {.chunks = {std::string(600, 'x'), std::string(600, 'x')}});
    // Compressed on the wire to far fewer bytes than the bound.
    server.route("/inflating",
                 {.headers = {{"Content-Type", "text/plain"}}, .body = std::string(4000, 'a')});

    EXPECT_EQ(fetch(get(server.url("/exact"))).data->size(), 1000u);
    for (const char* path : {"/large", "/chunked", "/inflating"}) {
        SCOPED_TRACE(path);
        const auto outcome = fetch(get(server.url(path)));

        // Neither data nor a response is returned: a body over the bound fails whole, and nothing
        // partial is handed out.
        EXPECT_FALSE(outcome.data);
        EXPECT_FALSE(outcome.response);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), TransferError::Code::failed);
        EXPECT_EQ(outcome.error->localizedDescription(), "The answer is larger than 1000 bytes");
    }
    // The same over-long body downloads in full, all 1001 bytes.
    EXPECT_EQ(download(get(server.url("/large"))).content, std::string(1001, 'x'));
}

TEST_F(HttpSessionTest, ADownloadWithoutAUsableTemporaryFolderFailsWithoutWriting) {
    server.route("/file", {.body = "file content"});
    const std::filesystem::path current = test_files::sandbox() / "current";
    std::filesystem::create_directories(current);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder is empty, so any fallback to writing there would show up as an entry in
    // it.
    std::filesystem::current_path(current);
    {
        ScopedEnvironment environment;
        // TMPDIR names a folder that does not exist.
        environment.set("TMPDIR", (test_files::sandbox() / "missing").string());
        const auto downloaded = download(get(server.url("/file")));
        ASSERT_TRUE(downloaded.outcome.error);
        EXPECT_EQ(downloaded.outcome.error->code(), TransferError::Code::storageFailed);
        EXPECT_FALSE(downloaded.outcome.location);
    }
    std::filesystem::current_path(previous);
    // Nothing was written in the current folder and no request was sent: the download needs its
    // temporary file before the transfer starts.
    EXPECT_EQ(test_files::entriesIn(current), 0);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpSessionTest, DownloadsIntoATemporaryFileRemovedAfterTheCompletion) {
    server.route("/file", {.body = "file content"});
    auto location = std::make_shared<std::filesystem::path>();
    auto done = std::make_shared<TestLatch>(1);

    Session::shared().download(get(server.url("/file")), [location, done](DownloadOutcome outcome) {
        // The checks run inside the completion, while the downloaded file still exists.
        ASSERT_TRUE(outcome.location);
        EXPECT_EQ(outcome.response->statusCode, 200);
        EXPECT_EQ(test_files::contentOf(*outcome.location), "file content");
        EXPECT_EQ(outcome.location->parent_path(), test_files::sandbox());  // $TMPDIR
        *location = *outcome.location;
        done->countDown();
    });

    ASSERT_TRUE(done->wait());
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    // Once the completion has returned and work has quiesced, the temporary file has been removed.
    EXPECT_FALSE(std::filesystem::exists(*location));
}

}  // namespace
