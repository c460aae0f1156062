/*
 * Tests LxHttpClient: the exact texts of its methods and errors, how request URLs are built under
 * a base, and how its asynchronous data, json and file calls behave against local test servers.
 * The fixture's await turns each completion-based call into a returned Result. It waits a bounded
 * time on a latch and checks that the completion runs off the main thread. Failures are judged by
 * HttpError kind, status code or description. File downloads are also checked for what they leave
 * on disk: the destination, any old file and stray temporaries.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/LxHttpClient.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Quiescence.h"
#include "platform/json/CodingError.h"
#include "support/CodedBodies.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"
#include "support/LocalHttpServer.h"
#include "support/RawHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedSessionLimits.h"

namespace {

using HttpError = LxHttpClient::HttpError;
using Method = LxHttpClient::Method;
using platform::Result;

// Assumes the text parses; value() is taken without a check.
platform::Url urlOf(const std::string& text) {
    return platform::Url::make(text).value();
}

// Only "name" is decoded, so a JSON object without that key fails to decode, as the /broken route
// below relies on.
struct Item {
    std::string name;

    static Item decode(const platform::json::Value& value) {
        return Item{value.object().decode<std::string>("name")};
    }
};

class LxHttpClientTest : public DispatchTest {
protected:
    // Runs `operation` with a completion and waits (bounded) for its one result, which must
    // not arrive on the main thread.
    template <class T, class Operation>
    Result<T, HttpError> await(Operation operation) {
        // The result and latch are shared with the completion, so they stay alive even if it fires
        // after await has stopped waiting.
        auto result = std::make_shared<std::optional<Result<T, HttpError>>>();
        // Set for one count: each operation must deliver exactly one result.
        auto done = std::make_shared<TestLatch>(1);
        operation([result, done](Result<T, HttpError> outcome) {
            EXPECT_FALSE(platform::dispatch::isMainThread());
            result->emplace(std::move(outcome));
            done->countDown();
        });
        // If no completion came in time, the optional is empty and value() below throws
        // std::bad_optional_access, which ends the test.
        EXPECT_TRUE(done->wait()) << "no completion in time";
        return result->value();
    }

    Result<LxHttpClient::Data, HttpError> data(const LxHttpClient::Request& request) {
        return await<LxHttpClient::Data>(
            [&](auto completion) { LxHttpClient::data(request, completion); });
    }

    // The destination is passed as a file URL made from the path.
    Result<platform::Url, HttpError> file(const std::string& url,
                                          const std::filesystem::path& destination) {
        return await<platform::Url>([&](auto completion) {
            LxHttpClient::file(urlOf(url), platform::Url::fileURL(destination), completion);
        });
    }

    // Each test gets its own local server; routes and recorded requests do not carry over from one
    // test to another.
    LocalHttpServer server;
};

TEST(LxHttpClientMethodTest, TextsAreExactAndCaseSensitive) {
    const std::pair<Method, const char*> cases[] = {
        {Method::get, "GET"},        {Method::put, "PUT"},         {Method::post, "POST"},
        {Method::delete_, "DELETE"}, {Method::head, "HEAD"},       {Method::options, "OPTIONS"},
        {Method::trace, "TRACE"},    {Method::connect, "CONNECT"},
    };
    // The mapping is checked in both directions: each method's text, and parsing that text back to
    // the same method.
    for (const auto& [method, text] : cases) {
        EXPECT_EQ(method.rawValue(), text);
        EXPECT_EQ(Method::fromRawValue(text), method);
    }
    // Lowercase, mixed case, an unknown method, an empty text and a trailing space are all
    // refused.
    for (const char* text : {"get", "Get", "PATCH", "", "GET "}) {
        EXPECT_EQ(Method::fromRawValue(text), std::nullopt) << text;
    }
}

// Both description accessors must give the same fixed text. A download failure with no cause reads
// "unknown error".
TEST(LxHttpClientErrorTest, DescriptionsAreTheFixedTexts) {
    const auto decoding = platform::AnyError(platform::json::DecodingError::keyNotFound("a", {}));
    const std::pair<HttpError, std::string> cases[] = {
        {HttpError::invalidResponseCode(404), "Invalid response code: 404"},
        {HttpError::decodingFailure(decoding),
         "Failed to decode json: " + decoding.localizedDescription()},
        {HttpError::downloadFailure(platform::AnyError(platform::Error("Disk full"))),
         "Failed to download file: Disk full"},
        {HttpError::downloadFailure(), "Failed to download file: unknown error"},
        {HttpError::unknow(), "Unknow error"},
        {HttpError::invalidUrl(), "Invalid URL"},
        {HttpError::invalidResponseType(), "Invalid response type"},
        {HttpError::emptyResponse(), "Empty content from URL"},
    };
    for (const auto& [error, description] : cases) {
        EXPECT_EQ(error.errorDescription(), description);
        EXPECT_EQ(error.localizedDescription(), description);
    }
}

TEST(LxHttpClientUrlTest, BuildsRequestUrlsBelowTheBase) {
    using Items = std::vector<LxHttpClient::QueryItem>;
    struct Case {
        std::string base;
        std::optional<std::string> path;
        std::optional<Items> items;
        std::string expected;
    };
    // Cases cover the following: a trailing slash on the base or a leading slash on the path still
    // gives one slash; query names and values are percent-encoded; an item with no value becomes a
    // bare name; user info, the base's own query and its fragment are dropped.
    const Case cases[] = {
        {"http://example.org/api", "items", Items{{"a", "1"}}, "http://example.org/api/items?a=1"},
        {"http://example.org/api/", "/items/7", std::nullopt, "http://example.org/api/items/7"},
        {"http://example.org", "items", std::nullopt, "http://example.org/items"},
        {"http://example.org/api", std::nullopt, Items{{"q", "a&b=c"}, {"flag"}},
         "http://example.org/api?q=a%26b%3Dc&flag"},
        {"http://example.org/api", "my file", Items{{"x y", "1+1#2"}},
         "http://example.org/api/my%20file?x%20y=1%2B1%232"},
        {"http://127.0.0.1:8080/api", "items", std::nullopt, "http://127.0.0.1:8080/api/items"},
        {"https://user:pw@example.org/api?old=1#top", "items", std::nullopt,
         "https://example.org/api/items"},
    };
    for (const auto& [base, path, items, expected] : cases) {
        EXPECT_EQ(LxHttpClient::Url(base).url(path, items).string(), expected) << base;
    }
}

TEST(LxHttpClientUrlTest, TextsThatAreNoUrlThrowInvalidUrl) {
    // An empty text, one with no scheme, and one with a space in the host all make the constructor
    // throw.
    for (const char* text : {"", "items", "http://exa mple.org"}) {
        try {
            LxHttpClient::Url url(text);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const HttpError& error) {
            EXPECT_EQ(error.kind(), HttpError::Case::invalidUrl);
        }
    }
}

TEST_F(LxHttpClientTest, DataSucceedsFor200To299Only) {
    struct Case {
        int status;
        std::string body;
        std::optional<int> failure;
    };
    // 299 is the last code still accepted. 301 is reported with its own code, as 404 and 500 are.
    const Case cases[] = {
        {200, "ok", std::nullopt}, {204, "", std::nullopt}, {299, "edge", std::nullopt},
        {301, "moved", 301},       {404, "gone", 404},      {500, "broken", 500},
    };
    for (const auto& [status, body, failure] : cases) {
        SCOPED_TRACE(status);
        const std::string path = "/status/" + std::to_string(status);
        server.route(path, {.status = status, .body = body});

        const auto result = data(LxHttpClient::Request(Method::get, urlOf(server.url(path))));

        if (failure) {
            ASSERT_TRUE(result.isFailed());
            EXPECT_EQ(result.error()->kind(), HttpError::Case::invalidResponseCode);
            EXPECT_EQ(result.error()->statusCode(), failure);
        } else {
            ASSERT_TRUE(result.isSuccess());
            // The body is compared byte for byte; 204 gives an empty body, not a failure.
            EXPECT_EQ(std::string(result.get().begin(), result.get().end()), body);
        }
    }
}

TEST_F(LxHttpClientTest, DataSendsMethodHeadersInOrderAndBody) {
    server.route("/echo", {.body = "ok"});
    // Two headers with the same name must both be sent, in the given order, not merged or
    // replaced.
    const LxHttpClient::Request request(
        Method::post, urlOf(server.url("/echo")),
        std::vector<LxHttpClient::Header>{{"Accept", "text/plain"}, {"Accept", "application/json"}},
        LxHttpClient::Data{'{', '}'});

    ASSERT_TRUE(data(request).isSuccess());
    ASSERT_TRUE(data(LxHttpClient::Request(Method::head, urlOf(server.url("/echo")))).isSuccess());

    // Requests are recorded in arrival order, so index 0 is the POST and index 1 is the HEAD.
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].values("Accept"),
              (std::vector<std::string>{"text/plain", "application/json"}));
    EXPECT_EQ(requests[0].body, "{}");
    EXPECT_EQ(requests[1].method, "HEAD");
}

TEST_F(LxHttpClientTest, DataWithoutAnHttpAnswerIsInvalidResponseType) {
    const auto secret = test_files::put(test_files::sandbox() / "secret.txt", "secret");
    // A refused connection and a file URL both produce no HTTP response; the file's content must
    // not count as one.
    for (const auto& url : {urlOf(LocalHttpServer::refusedUrl()), platform::Url::fileURL(secret)}) {
        SCOPED_TRACE(url.string());
        const auto result = data(LxHttpClient::Request(Method::get, url));

        ASSERT_TRUE(result.isFailed());
        EXPECT_EQ(result.error()->kind(), HttpError::Case::invalidResponseType);
    }
}

TEST_F(LxHttpClientTest, JsonDecodesOrReportsWhatWentWrong) {
    server.route("/item", {.body = R"({"name":"Plan"})"});
    server.route("/broken", {.body = R"({"title":"Plan"})"});
    server.route("/missing", {.status = 404});

    // One call passes a URL and the other a Request, so both json overloads are covered.
    const auto item = await<Item>(
        [&](auto completion) { LxHttpClient::json<Item>(urlOf(server.url("/item")), completion); });
    const auto broken = await<Item>([&](auto completion) {
        LxHttpClient::json<Item>(LxHttpClient::Request(Method::get, urlOf(server.url("/broken"))),
                                 completion);
    });
    const auto missing = await<Item>([&](auto completion) {
        LxHttpClient::json<Item>(urlOf(server.url("/missing")), completion);
    });

    ASSERT_TRUE(item.isSuccess());
    EXPECT_EQ(item.get().name, "Plan");
    ASSERT_TRUE(broken.isFailed());
    EXPECT_EQ(broken.error()->kind(), HttpError::Case::decodingFailure);
    EXPECT_TRUE(broken.error()->errorDescription().starts_with("Failed to decode json: "));
    // The decoding error is kept as the underlying cause, not only as text.
    EXPECT_TRUE(broken.error()->underlyingError()->is<platform::json::DecodingError>());
    ASSERT_TRUE(missing.isFailed());
    EXPECT_EQ(missing.error()->statusCode(), 404);
}

// The parser stops inside a token as long as the body; the failure quotes only its start.
TEST_F(LxHttpClientTest, JsonWithAHugeBrokenTokenIsADecodingFailureWithAShortDescription) {
    // 1 << 20 gives 1,048,576 digits. The number body breaks at ".x" after them, and the string
    // body breaks at a control byte placed before its closing quote.
    const std::string digits(std::size_t{1} << 20, '7');
    server.route("/number", {.body = "[" + digits + ".x]"});
    server.route("/text", {.body = "[\"" + digits + "\x01\"]"});

    for (const char* path : {"/number", "/text"}) {
        SCOPED_TRACE(path);
        const auto result = await<std::vector<double>>([&](auto completion) {
            LxHttpClient::json<std::vector<double>>(urlOf(server.url(path)), completion);
        });

        ASSERT_TRUE(result.isFailed());
        EXPECT_EQ(result.error()->kind(), HttpError::Case::decodingFailure);
        // Even though the broken token is a mebibyte long, the description stays under 300
        // characters; it quotes 39 of the digits followed by "...".
        EXPECT_LT(result.error()->errorDescription().size(), 300u);
        EXPECT_NE(result.error()->errorDescription().find(std::string(39, '7') + "..."),
                  std::string::npos);
    }
}

// Held in memory, such a body would take some 33 times its size once parsed.
TEST_F(LxHttpClientTest, JsonOfTinyValuesBeyondTheMemoryBoundIsADecodingFailure) {
    // 4 MiB of empty objects would take far more than the bound allows; a larger body only
    // makes the refusal slower to reach.
    std::string body = "[";
    // 4 << 20 is 4,194,304 bytes; at 3 bytes per "{}," that is about 1.4 million empty objects.
    while (body.size() < (std::size_t{4} << 20)) {
        body += "{},";
    }
    // Turns the trailing comma into the closing bracket, so the body is valid JSON and only its
    // size can make it fail.
    body.back() = ']';
    server.route("/many", {.body = std::move(body)});

    const auto result = await<std::vector<Item>>([&](auto completion) {
        LxHttpClient::json<std::vector<Item>>(urlOf(server.url("/many")), completion);
    });

    ASSERT_TRUE(result.isFailed());
    EXPECT_EQ(result.error()->kind(), HttpError::Case::decodingFailure);
    EXPECT_TRUE(result.error()->errorDescription().starts_with(
        "Failed to decode json: The data would take more than "))
        << result.error()->errorDescription();
}

TEST_F(LxHttpClientTest, FileWithoutATemporaryFolderIsADownloadFailureAndWritesNothing) {
    server.route("/file", {.body = "content"});
    const auto destination = test_files::sandbox() / "plan.orb";
    const auto current = test_files::sandbox() / "current";
    std::filesystem::create_directories(current);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(current);
    {
        // The TMPDIR change covers only this block's download, and it points at a folder that does
        // not exist.
        ScopedEnvironment environment;
        environment.set("TMPDIR", (test_files::sandbox() / "missing").string());
        // Runs with the current directory set to an empty folder, so a fallback that wrote there
        // would show up in the count below.
        const auto result = file(server.url("/file"), destination);

        ASSERT_TRUE(result.isFailed());
        EXPECT_EQ(result.error()->kind(), HttpError::Case::downloadFailure);
    }
    // Restored before the checks, so a failed assertion cannot leave the process in the sandbox
    // folder.
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(test_files::entriesIn(current), 0);
}

// A body too large to hold or a peer that keeps a transfer barely moving fails it as any
// failed transfer does: no data handed out, no file written, the old one kept.
TEST_F(LxHttpClientTest, TransfersBeyondTheSessionsLimitsFailAndLeaveNothing) {
    const ScopedSessionLimits limits(ScopedSessionLimits::small());
    // Adds the /large and /trickle routes, which go past the small limits set just above.
    routePastSmallLimits(server);
    const auto destination = test_files::put(test_files::sandbox() / "plan.orb", "old content");

    for (const char* path : {"/large", "/trickle"}) {
        SCOPED_TRACE(path);
        const auto result = data(LxHttpClient::Request(Method::get, urlOf(server.url(path))));

        ASSERT_TRUE(result.isFailed());
        // A transfer stopped by a limit is reported as invalidResponseType, not as a download
        // failure.
        EXPECT_EQ(result.error()->kind(), HttpError::Case::invalidResponseType);
    }
    const auto downloaded = file(server.url("/trickle"), destination);

    ASSERT_TRUE(downloaded.isFailed());
    EXPECT_EQ(downloaded.error()->kind(), HttpError::Case::invalidResponseType);
    EXPECT_EQ(test_files::contentOf(destination), "old content");
    // Waits for pending background work to finish before counting entries, so a temporary still
    // being removed cannot be miscounted.
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 1);  // no temporary left behind
}

// The framing is whole; the compressed data inside it stops short of its end.
TEST_F(LxHttpClientTest, ACompressedBodyCutShortIsAFailedTransferAndWritesNothing) {
    using coded_bodies::Framing;
    const std::string text(64 * 1024, 'a');
    const auto destination = test_files::put(test_files::sandbox() / "plan.orb", "old content");
    // 3 codings times 2 framings gives six answers, each served by a fresh raw server.
    for (const char* coding : {"gzip", "deflate", "zstd"}) {
        for (const Framing framing : {Framing::contentLength, Framing::chunked}) {
            SCOPED_TRACE(std::string(coding) + (framing == Framing::chunked ? ", chunked" : ""));
            const std::string whole = coded_bodies::coded(coding, text);
            // The last 4 coded bytes are dropped before framing, so the length or chunks match
            // what is sent while the compressed stream itself is incomplete.
            const std::string answer =
                coded_bodies::answer(coding, framing, whole.substr(0, whole.size() - 4));
            RawHttpServer raw(
                [&answer](const RawHttpServer::Connection& peer) { peer.send(answer); });

            const auto fetched = data(LxHttpClient::Request(Method::get, urlOf(raw.url("/a"))));
            const auto downloaded = file(raw.url("/a"), destination);

            ASSERT_TRUE(fetched.isFailed());
            EXPECT_EQ(fetched.error()->kind(), HttpError::Case::invalidResponseType);
            ASSERT_TRUE(downloaded.isFailed());
            EXPECT_EQ(downloaded.error()->kind(), HttpError::Case::invalidResponseType);
            // The failed download must leave the old file exactly as it was.
            EXPECT_EQ(test_files::contentOf(destination), "old content");
        }
    }
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    // Only plan.orb remains in the sandbox after all six cases.
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 1);
}

TEST_F(LxHttpClientTest, FileWritesOnlyAnswersWithStatus200) {
    // 201 and 204 succeed for data calls but must fail here, because file accepts only 200.
    for (const int status : {200, 201, 204}) {
        SCOPED_TRACE(status);
        const std::string path = "/file/" + std::to_string(status);
        server.route(path, {.status = status, .body = status == 204 ? "" : "downloaded"});
        const auto destination = test_files::sandbox() / ("file-" + std::to_string(status));

        const auto result = file(server.url(path), destination);

        if (status == 200) {
            ASSERT_TRUE(result.isSuccess());
            EXPECT_EQ(result.get(), platform::Url::fileURL(destination));
            EXPECT_EQ(test_files::contentOf(destination), "downloaded");
        } else {
            ASSERT_TRUE(result.isFailed());
            // The refused status is reported, and no file appears at the destination.
            EXPECT_EQ(result.error()->statusCode(), status);
            EXPECT_FALSE(std::filesystem::exists(destination));
        }
    }
}

TEST_F(LxHttpClientTest, FileReplacesAnExistingFileAndLeavesNoTemporaryBehind) {
    server.route("/file", {.body = "new content"});
    const auto folder = test_files::sandbox() / "downloads";
    std::filesystem::create_directory(folder);
    const auto destination = test_files::put(folder / "plan.orb", "old content");

    ASSERT_TRUE(file(server.url("/file"), destination).isSuccess());

    EXPECT_EQ(test_files::contentOf(destination), "new content");
    EXPECT_TRUE(platform::dispatch::waitForQuiescence(std::chrono::seconds(5)));
    // The downloads folder holds just the replaced file.
    EXPECT_EQ(test_files::entriesIn(folder), 1);
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 1);  // the session's copy is gone
}

TEST_F(LxHttpClientTest, FileRefusesAFolderAtTheDestinationAndLeavesItIntact) {
    server.route("/file", {.body = "new content"});
    const auto folder = test_files::sandbox() / "plan.orb";
    std::filesystem::create_directory(folder);
    test_files::put(folder / "inside.txt", "kept");

    // The destination path is an existing folder that holds a file.
    const auto result = file(server.url("/file"), folder);

    ASSERT_TRUE(result.isFailed());
    EXPECT_EQ(result.error()->kind(), HttpError::Case::downloadFailure);
    EXPECT_EQ(test_files::contentOf(folder / "inside.txt"), "kept");
    // The folder and its one file are left untouched.
    EXPECT_EQ(test_files::entriesIn(folder), 1);
}

TEST_F(LxHttpClientTest, FileToADestinationThatIsNoFileUrlIsADownloadFailure) {
    server.route("/file", {.body = "content"});

    // The destination is an http URL, not a file URL.
    const auto result = await<platform::Url>([&](auto completion) {
        LxHttpClient::file(urlOf(server.url("/file")), urlOf(server.url("/elsewhere")), completion);
    });

    ASSERT_TRUE(result.isFailed());
    // The text shows a download failure that carries no cause.
    EXPECT_EQ(result.error()->errorDescription(), "Failed to download file: unknown error");
}

TEST_F(LxHttpClientTest, FileFromARefusedPortIsInvalidResponseType) {
    const auto destination = test_files::sandbox() / "never";

    const auto result = file(LocalHttpServer::refusedUrl(), destination);

    ASSERT_TRUE(result.isFailed());
    EXPECT_EQ(result.error()->kind(), HttpError::Case::invalidResponseType);
    // Nothing is created at the destination when the connection is refused.
    EXPECT_FALSE(std::filesystem::exists(destination));
}

}  // namespace
