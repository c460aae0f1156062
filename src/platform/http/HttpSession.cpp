#include "platform/http/HttpSession.h"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http/ContentDecoder.h"
#include "platform/http/RequestChecks.h"
#include "platform/http/TemporaryFile.h"

namespace platform::http {

namespace {

constexpr long kMaximumRedirects = 16;
constexpr const char* kServedProtocols = "http,https";

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

bool isServedScheme(const Url& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}

TransferError transferError(CURLcode code, const char* detail) {
    const std::string description =
        detail != nullptr && *detail != '\0' ? std::string(detail) : curl_easy_strerror(code);
    switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return TransferError(TransferError::Code::cannotConnect, description);
        case CURLE_OPERATION_TIMEDOUT:
            return TransferError(TransferError::Code::timedOut, description);
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferError(TransferError::Code::cancelled, "The transfer was cancelled");
        default:
            return TransferError(TransferError::Code::failed, description);
    }
}

// Answers false when the bytes could not be stored.
using BodySink = std::function<bool(const char* bytes, std::size_t count)>;

// What one transfer may take at most.
struct Bounds {
    std::optional<std::uint64_t> bodySize;
    std::chrono::milliseconds time;
};

// Why a callback ended the transfer; libcurl itself only learns that one did.
enum class Refusal {
    bodyTooLarge,
    bodyNotKept,
    bodyNotStored,
    bodyNotDecoded,
    headersTooLarge,
    headersNotKept
};

struct TransferState {
    const Task& task;
    BodySink body;
    std::optional<std::uint64_t> bodyLimit;
    std::uint64_t bodyReceived = 0;
    std::uint64_t headerBytesReceived = 0;
    std::optional<Refusal> refusal{};
    std::vector<Header> headers{};
    // The last response's body decoder, made when its first byte comes.
    std::unique_ptr<ContentDecoder> decoder{};
    // libcurl's words on the error that ended the transfer; it writes them once, at the first
    // error, also one it then recovers from by sending the request again.
    char detail[CURL_ERROR_SIZE] = {};
    // Whether `detail` was written before a request went out again, and so tells of an error
    // recovered from rather than of the one that ends the transfer.
    bool detailRecovered = false;
};

// The header lines of every response of one transfer (redirects, interim answers and the
// trailers after a chunked body included) count against this bound. libcurl's own bound on
// headers leaves trailers out, and a peer could send them for ever.
constexpr std::uint64_t kMaximumHeaderBytes = 256 * 1024;

TransferError refusalError(Refusal refusal, const TransferState& state) {
    switch (refusal) {
        case Refusal::bodyTooLarge:
            return TransferError(
                TransferError::Code::failed,
                "The answer is larger than " + std::to_string(*state.bodyLimit) + " bytes");
        case Refusal::bodyNotKept:
            return TransferError(TransferError::Code::failed,
                                 "The answer could not be kept in memory");
        case Refusal::bodyNotStored:
            return TransferError(TransferError::Code::storageFailed,
                                 "Could not write the download's temporary file");
        case Refusal::bodyNotDecoded:
            return TransferError(TransferError::Code::failed, *state.decoder->problem());
        case Refusal::headersTooLarge:
            return TransferError(TransferError::Code::failed,
                                 "The answer's header lines are longer than " +
                                     std::to_string(kMaximumHeaderBytes) + " bytes");
        case Refusal::headersNotKept:
            return TransferError(TransferError::Code::failed,
                                 "The answer's header lines could not be kept in memory");
    }
    return TransferError(TransferError::Code::failed, "The transfer failed");
}

// Takes the decoded body's bytes within the body's bound.
bool deliver(TransferState& state, const char* bytes, std::size_t length) {
    if (state.bodyLimit && length > *state.bodyLimit - state.bodyReceived) {
        state.refusal = Refusal::bodyTooLarge;
        return false;
    }
    state.bodyReceived += length;
    if (state.body(bytes, length)) {
        return true;
    }
    state.refusal = Refusal::bodyNotStored;
    return false;
}

std::vector<std::string> contentEncodings(const std::vector<Header>& headers) {
    std::vector<std::string> values;
    for (const auto& header : headers) {
        if (isField(header, "Content-Encoding")) {
            values.push_back(header.value);
        }
    }
    return values;
}

// Nothing may unwind through libcurl's C frames: each callback catches everything, records
// why, and answers the value that ends the transfer.
//
// The body arrives as sent: libcurl's own decoding takes compressed data that stops short of
// its end for a whole body, so the session decodes it itself.
std::size_t receiveBody(char* bytes, std::size_t size, std::size_t count, void* user) noexcept {
    auto* state = static_cast<TransferState*>(user);
    const std::size_t length = size * count;
    try {
        if (!state->decoder) {
            state->decoder = std::make_unique<ContentDecoder>(
                contentEncodings(state->headers), [state](const char* decoded, std::size_t n) {
                    return deliver(*state, decoded, n);
                });
        }
        if (state->decoder->write(bytes, length)) {
            return length;
        }
        if (state->decoder->problem()) {
            state->refusal = Refusal::bodyNotDecoded;
        }
    } catch (...) {
        state->refusal = Refusal::bodyNotKept;
    }
    return 0;
}

std::size_t receiveHeaderLine(char* bytes, std::size_t size, std::size_t count,
                              void* user) noexcept {
    auto* state = static_cast<TransferState*>(user);
    const std::size_t length = size * count;
    state->headerBytesReceived += length;
    if (state->headerBytesReceived > kMaximumHeaderBytes) {
        state->refusal = Refusal::headersTooLarge;
        return 0;
    }
    std::string_view line(bytes, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    try {
        if (line.starts_with("HTTP/")) {
            // A redirect or an interim response: only the last response's headers and body
            // count.
            state->headers.clear();
            state->decoder.reset();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            auto value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            state->headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
        }
    } catch (...) {
        state->refusal = Refusal::headersNotKept;
        return 0;
    }
    return length;
}

int noteRequestStart(void* user, char*, char*, int, int) noexcept {
    auto* state = static_cast<TransferState*>(user);
    state->detailRecovered = state->detail[0] != '\0';
    return CURL_PREREQFUNC_OK;
}

int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<TransferState*>(user)->task.isCancelled() ? 1 : 0;
}

struct Performed {
    std::optional<Response> response;
    std::optional<TransferError> error;
};

Performed failed(TransferError error) {
    return Performed{std::nullopt, std::move(error)};
}

// Sets the options of one transfer and keeps libcurl's first refusal: a value it refuses leaves
// its default in force, and for a time bound that default is none at all.
class Options {
public:
    explicit Options(CURL* easy) : easy_(easy) {}

    template <class Option, class Value>
    void set(Option option, Value value) {
        if (refusal_ == CURLE_OK) {
            refusal_ = curl_easy_setopt(easy_, option, value);
        }
    }

    // CURLE_OK while every option was taken.
    CURLcode refusal() const { return refusal_; }

private:
    CURL* easy_;
    CURLcode refusal_ = CURLE_OK;
};

TransferError optionError(CURLcode refusal) {
    return TransferError(
        refusal == CURLE_BAD_FUNCTION_ARGUMENT ? TransferError::Code::invalidRequest
                                               : TransferError::Code::failed,
        std::string("The transfer could not be set up: ") + curl_easy_strerror(refusal));
}

Performed perform(const Request& request, const Task& task, const Bounds& bounds, BodySink body) {
    if (task.isCancelled()) {
        return failed(transferError(CURLE_ABORTED_BY_CALLBACK, nullptr));
    }
    if (auto problem = requestProblem(request, bounds.time)) {
        return failed(std::move(*problem));
    }
    const EasyHandle easy(curl_easy_init());
    if (!easy) {
        return failed(TransferError(TransferError::Code::failed, "The transfer could not start"));
    }
    TransferState state{task, std::move(body), bounds.bodySize};
    CURL* handle = easy.get();
    Options options(handle);
    options.set(CURLOPT_URL, request.url.string().c_str());
    options.set(CURLOPT_PROTOCOLS_STR, kServedProtocols);
    options.set(CURLOPT_REDIR_PROTOCOLS_STR, kServedProtocols);
    options.set(CURLOPT_NOSIGNAL, 1L);
    options.set(CURLOPT_ERRORBUFFER, state.detail);
    options.set(CURLOPT_PREREQFUNCTION, &noteRequestStart);
    options.set(CURLOPT_PREREQDATA, &state);
    options.set(CURLOPT_FOLLOWLOCATION, 1L);
    options.set(CURLOPT_MAXREDIRS, kMaximumRedirects);
    options.set(CURLOPT_ACCEPT_ENCODING, kDecodedContentCodings);
    options.set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
    const long idleSeconds = static_cast<long>(request.idleTimeout.count());
    options.set(CURLOPT_CONNECTTIMEOUT, idleSeconds);
    options.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    options.set(CURLOPT_LOW_SPEED_TIME, idleSeconds);
    options.set(CURLOPT_TIMEOUT_MS, static_cast<long>(bounds.time.count()));
    options.set(CURLOPT_WRITEFUNCTION, &receiveBody);
    options.set(CURLOPT_WRITEDATA, &state);
    options.set(CURLOPT_HEADERFUNCTION, &receiveHeaderLine);
    options.set(CURLOPT_HEADERDATA, &state);
    options.set(CURLOPT_NOPROGRESS, 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, &reportProgress);
    options.set(CURLOPT_XFERINFODATA, &state);

    const bool withBody = sendsBody(request);
    if (withBody) {
        // Never a null pointer: libcurl would read the body from its read callback, standard
        // input by default.
        const bool empty = !request.body || request.body->empty();
        const char* bytes = empty ? "" : reinterpret_cast<const char*>(request.body->data());
        options.set(CURLOPT_POSTFIELDSIZE_LARGE,
                    static_cast<curl_off_t>(empty ? 0 : request.body->size()));
        options.set(CURLOPT_POSTFIELDS, bytes);
    }
    if (request.method == "HEAD") {
        // A HEAD answer has no body; asked as a custom method libcurl would wait for one.
        options.set(CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || withBody) {
        options.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    std::vector<std::string> lines;
    for (const auto& header : request.headers) {
        // "Field;" is how libcurl sends a header whose value is empty.
        lines.push_back(header.value.empty() ? header.field + ";"
                                             : header.field + ": " + header.value);
    }
    if (withBody) {
        // libcurl would add a form content type and, for large bodies, wait for a
        // "100 Continue" that many servers never send; "Field:" keeps such a header out.
        for (const char* field : {"Content-Type", "Expect"}) {
            if (!hasHeader(request, field)) {
                lines.push_back(std::string(field) + ":");
            }
        }
    }
    HeaderList headers;
    for (const auto& line : lines) {
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (appended == nullptr) {
            return failed(
                TransferError(TransferError::Code::failed, "The transfer could not start"));
        }
        (void)headers.release();
        headers.reset(appended);
    }
    options.set(CURLOPT_HTTPHEADER, headers.get());
    if (options.refusal() != CURLE_OK) {
        return failed(optionError(options.refusal()));
    }

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        return failed(state.refusal
                          ? refusalError(*state.refusal, state)
                          : transferError(code, state.detailRecovered ? nullptr : state.detail));
    }
    if (state.decoder && !state.decoder->finish()) {
        return failed(TransferError(TransferError::Code::failed, *state.decoder->problem()));
    }
    long status = 0;
    if (const CURLcode read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        read != CURLE_OK) {
        return failed(transferError(read, nullptr));
    }
    return Performed{Response{static_cast<int>(status), std::move(state.headers)}, std::nullopt};
}

// Whatever fails on the way (memory included), the completion runs once, after the outcome is
// complete, and outside the work that could throw.
template <class Outcome>
Outcome outcomeOrFailure(const std::function<Outcome()>& work) noexcept {
    try {
        return work();
    } catch (...) {
        Outcome outcome;
        outcome.error.emplace(TransferError::Code::failed, "The transfer failed");
        return outcome;
    }
}

DataOutcome fetchData(const Request& request, const Task& task, const Bounds& bounds) {
    if (!isServedScheme(request.url)) {
        return DataOutcome{Bytes{}, Response{}, std::nullopt};
    }
    Bytes data;
    auto performed = perform(request, task, bounds, [&data](const char* bytes, std::size_t count) {
        data.insert(data.end(), bytes, bytes + count);
        return true;
    });
    if (performed.error) {
        return DataOutcome{std::nullopt, std::nullopt, std::move(performed.error)};
    }
    return DataOutcome{std::move(data), std::move(performed.response), std::nullopt};
}

}  // namespace

Session& Session::shared() {
    static Session session;
    return session;
}

Session::Session()
    : queue_(dispatch::ConcurrentQueue::create("http.session", dispatch::QoS::utility)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Session::Limits Session::limits() const {
    const std::lock_guard lock(limitsMutex_);
    return limits_;
}

void Session::setLimits(Limits limits) {
    const std::lock_guard lock(limitsMutex_);
    limits_ = limits;
}

std::shared_ptr<Task> Session::data(Request request, std::function<void(DataOutcome)> completion) {
    auto task = std::make_shared<Task>();
    const auto limits = this->limits();
    const Bounds bounds{limits.maximumDataSize, limits.dataTimeLimit};
    queue_->async([request = std::move(request), completion = std::move(completion), task, bounds] {
        completion(
            outcomeOrFailure<DataOutcome>([&] { return fetchData(request, *task, bounds); }));
    });
    return task;
}

std::shared_ptr<Task> Session::download(Request request,
                                        std::function<void(DownloadOutcome)> completion) {
    auto task = std::make_shared<Task>();
    const Bounds bounds{std::nullopt, limits().downloadTimeLimit};
    queue_->async([request = std::move(request), completion = std::move(completion), task, bounds] {
        if (!isServedScheme(request.url)) {
            completion(DownloadOutcome{std::nullopt, Response{}, std::nullopt});
            return;
        }
        // The file lives until the completion has returned: what it names is the caller's to
        // read until then.
        std::optional<TemporaryFile> file;
        completion(outcomeOrFailure<DownloadOutcome>([&]() -> DownloadOutcome {
            file.emplace();
            if (!file->isOpen()) {
                return DownloadOutcome{
                    std::nullopt, std::nullopt,
                    TransferError(TransferError::Code::storageFailed,
                                  "Could not make a temporary file for the download")};
            }
            auto performed =
                perform(request, *task, bounds, [&file](const char* bytes, std::size_t count) {
                    return file->write(bytes, count);
                });
            if (!file->close() && !performed.error) {
                performed = failed(TransferError(TransferError::Code::storageFailed,
                                                 "Could not write the download's temporary file"));
            }
            if (performed.error) {
                return DownloadOutcome{std::nullopt, std::nullopt, std::move(performed.error)};
            }
            return DownloadOutcome{file->path(), std::move(performed.response), std::nullopt};
        }));
    });
    return task;
}

}  // namespace platform::http
