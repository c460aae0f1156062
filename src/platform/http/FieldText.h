#pragma once

#include <string_view>
#include <vector>

// Reading the text of HTTP header fields.
namespace platform::http {

// Whether two field names or tokens are the same, ASCII letters compared in any case.
bool isSameToken(std::string_view text, std::string_view other);

// The elements of a comma-separated field value ("gzip, chunked"), each without the spaces and
// tabs around it; an empty element stays, as an empty view.
std::vector<std::string_view> listElements(std::string_view value);

}  // namespace platform::http
