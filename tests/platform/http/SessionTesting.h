#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/http/HttpSession.h"
#include "support/DispatchTest.h"
#include "support/FileTestHelpers.h"
#include "support/LocalHttpServer.h"

// What the tests of the HTTP session share: requests, and transfers run to their outcome.
namespace session_testing {

using platform::Url;
using platform::http::Bytes;
using platform::http::DataOutcome;
using platform::http::DownloadOutcome;
using platform::http::Request;
using platform::http::Session;
using platform::http::TransferError;

inline Request get(const std::string& url) {
    return Request{.url = Url::make(url).value()};
}

inline std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class HttpSessionTest : public DispatchTest {
protected:
    // Runs the transfer and waits (bounded) for its outcome.
    DataOutcome fetch(Request request) {
        auto outcome = std::make_shared<std::optional<DataOutcome>>();
        auto done = std::make_shared<TestLatch>(1);
        Session::shared().data(std::move(request), [outcome, done](DataOutcome result) {
            EXPECT_TRUE(Session::shared().queue()->isCurrent());
            outcome->emplace(std::move(result));
            done->countDown();
        });
        EXPECT_TRUE(done->wait());
        return outcome->value();
    }

    struct Downloaded {
        DownloadOutcome outcome;
        // What the temporary file held while the completion ran.
        std::optional<std::string> content;
    };

    // Runs the download and waits (bounded) for its outcome.
    Downloaded download(Request request) {
        auto downloaded = std::make_shared<std::optional<Downloaded>>();
        auto done = std::make_shared<TestLatch>(1);
        Session::shared().download(std::move(request), [downloaded, done](DownloadOutcome result) {
            std::optional<std::string> content;
            if (result.location) {
                content = test_files::contentOf(*result.location);
            }
            downloaded->emplace(Downloaded{std::move(result), std::move(content)});
            done->countDown();
        });
        EXPECT_TRUE(done->wait());
        return downloaded->value();
    }

    LocalHttpServer server;
};

}  // namespace session_testing
