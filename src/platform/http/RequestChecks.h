#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/http/HttpSession.h"

// What the session checks of a request before anything of it is sent (HttpSession.h says
// which requests it refuses).
namespace platform::http {

// Whether the request goes out with a body: one given, or an empty one for the methods that
// carry one (POST, PUT, PATCH), which servers refuse without a length.
bool sendsBody(const Request& request);

bool isField(const Header& header, std::string_view field);
bool hasHeader(const Request& request, std::string_view field);

// `invalidRequest` for a request that could split into two or frames its body otherwise than
// it is sent, or whose idle time-out or `timeLimit` is not above 0; none for a sound one.
std::optional<TransferError> requestProblem(const Request& request,
                                            std::chrono::milliseconds timeLimit);

}  // namespace platform::http
