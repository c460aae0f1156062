/*
 * Compares header tokens with ASCII case ignored, and splits comma-separated field values into
 * elements trimmed of spaces and tabs.
 */
#include "platform/http/FieldText.h"

#include <algorithm>
#include <strings.h>

namespace platform::http {

bool isSameToken(std::string_view text, std::string_view other) {
    // Sizes are compared first, so the case-blind compare stays within both views.
    return text.size() == other.size() &&
           ::strncasecmp(text.data(), other.data(), other.size()) == 0;
}

std::vector<std::string_view> listElements(std::string_view value) {
    std::vector<std::string_view> elements;
    for (;;) {
        // With no comma left, the rest is the last element: "a,,b" gives "a", "" and "b", and an
        // empty value gives one empty element.
        const std::size_t comma = std::min(value.find(','), value.size());
        const std::string_view element = value.substr(0, comma);
        const std::size_t first = element.find_first_not_of(" \t");
        elements.push_back(
            first == std::string_view::npos
                ? std::string_view()
                : element.substr(first, element.find_last_not_of(" \t") - first + 1));
        if (comma == value.size()) {
            return elements;
        }
        value.remove_prefix(comma + 1);
    }
}

}  // namespace platform::http
