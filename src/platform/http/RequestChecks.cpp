#include "platform/http/RequestChecks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/http/FieldText.h"

namespace platform::http {

namespace {

// A line break or NUL in a header or the method would let the text start a header or a request
// of its own.
bool isSafeHeaderText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte <= 0x20 || byte >= 0x7f || character == ':') {
            return false;
        }
    }
    return true;
}

bool isLength(std::string_view text, std::size_t length) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoull(std::string(text)) == length;
}

// Whether the transfer codings the caller set, all lines taken as one list, end in "chunked" and
// name it once, as HTTP/1.1 requires of a request. Otherwise the body's end is each server's
// guess: libcurl adds a length of its own beside "gzip" or "identity", and chunks a body under
// "chunked, gzip" that the server then takes for gzip data.
bool endsInChunkedOnce(const Request& request) {
    std::vector<std::string_view> codings;
    for (const auto& header : request.headers) {
        if (isField(header, "Transfer-Encoding")) {
            const auto elements = listElements(header.value);
            codings.insert(codings.end(), elements.begin(), elements.end());
        }
    }
    const auto chunked = [](std::string_view coding) { return isSameToken(coding, "chunked"); };
    return !codings.empty() && chunked(codings.back()) &&
           std::count_if(codings.begin(), codings.end(), chunked) == 1 &&
           std::none_of(codings.begin(), codings.end(),
                        [](std::string_view coding) { return coding.empty(); });
}

// A length the caller set that is not the body's would make the server take the rest of the
// body, or the start of what follows, as a request of its own: request smuggling. The same
// goes for a length next to a transfer encoding, which servers read in different ways, and
// for transfer codings that do not end in "chunked".
std::optional<std::string> framingProblem(const Request& request) {
    const std::size_t bodyLength = request.body ? request.body->size() : 0;
    for (const auto& header : request.headers) {
        if (isField(header, "Content-Length") && !isLength(header.value, bodyLength)) {
            return "The request header \"Content-Length\" does not give the body's length " +
                   std::to_string(bodyLength);
        }
    }
    if (!hasHeader(request, "Transfer-Encoding")) {
        return std::nullopt;
    }
    if (hasHeader(request, "Content-Length")) {
        return std::string("The request sets both \"Content-Length\" and \"Transfer-Encoding\"");
    }
    if (!sendsBody(request)) {
        // libcurl sends the header and no chunk at all, not even the last one.
        return std::string("The request sets \"Transfer-Encoding\" but sends no body");
    }
    if (!endsInChunkedOnce(request)) {
        return std::string(
            "The request header \"Transfer-Encoding\" does not end in \"chunked\", named once");
    }
    return std::nullopt;
}

// libcurl reads a time bound of 0 as no bound and refuses one below 0: either would let a
// silent server hold the transfer for ever.
std::optional<TransferError> boundsProblem(const Request& request,
                                           std::chrono::milliseconds timeLimit) {
    if (request.idleTimeout <= std::chrono::seconds(0)) {
        return TransferError(TransferError::Code::invalidRequest,
                             "The request's idle time-out is not longer than 0 seconds");
    }
    if (timeLimit <= std::chrono::milliseconds(0)) {
        return TransferError(TransferError::Code::invalidRequest,
                             "The session's time limit for the transfer is not longer than 0 ms");
    }
    return std::nullopt;
}

}  // namespace

bool sendsBody(const Request& request) {
    return request.body || request.method == "POST" || request.method == "PUT" ||
           request.method == "PATCH";
}

bool isField(const Header& header, std::string_view field) {
    return isSameToken(header.field, field);
}

bool hasHeader(const Request& request, std::string_view field) {
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [field](const Header& header) { return isField(header, field); });
}

std::optional<TransferError> requestProblem(const Request& request,
                                            std::chrono::milliseconds timeLimit) {
    if (!isToken(request.method)) {
        return TransferError(TransferError::Code::invalidRequest,
                             "The request method \"" + request.method + "\" is not valid");
    }
    for (const auto& header : request.headers) {
        if (!isToken(header.field) || !isSafeHeaderText(header.value)) {
            return TransferError(TransferError::Code::invalidRequest,
                                 "The request header \"" + header.field + "\" is not valid");
        }
    }
    if (auto problem = framingProblem(request)) {
        return TransferError(TransferError::Code::invalidRequest, std::move(*problem));
    }
    return boundsProblem(request, timeLimit);
}

}  // namespace platform::http
