/*
 * Path text is handled as a plain '/'-separated string, and nothing on disk is read except the
 * current folder that fileURLString asks for. Trailing separators are stripped first, so a folder
 * path and its plain form give the same last name and extension. Appending a name and checking
 * whether it names anything below a base share partsBelow. That helper resolves the name on its
 * own, before it meets the base, so no part of it can climb above the base.
 */
#include "platform/foundation/FilePath.h"

#include <system_error>
#include <vector>

#include "platform/foundation/PercentEncoding.h"

namespace platform {
namespace {

constexpr char kSeparator = '/';

// The parts of a name below a base, resolved on their own: "." and empty parts dropped, ".."
// dropping the part before it within the name only.
std::vector<std::string_view> partsBelow(std::string_view name) {
    // The views point into `name`, so the caller's text must outlive the vector. For example,
    // "a/./b/../c" gives ["a", "c"], and "../x" gives ["x"] because a leading ".." finds nothing
    // to drop.
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const std::size_t separator = name.find(kSeparator);
        const std::string_view part = name.substr(0, separator);
        // With no separator left, the rest is the last part and the loop ends after it.
        name =
            separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

bool holdsNulByte(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

bool namesItemBelow(std::string_view name) {
    // "a/.." resolves to no parts and so names the base itself. A NUL byte is refused before any
    // resolving.
    return !holdsNulByte(name) && !partsBelow(name).empty();
}

std::string pathWithoutTrailingSeparators(const std::filesystem::path& path) {
    std::string text = path.native();
    // The size check keeps "/" as it is, and "//" shrinks to "/" rather than to "".
    while (text.size() > 1 && text.back() == kSeparator) {
        text.pop_back();
    }
    return text;
}

std::string lastPathComponent(const std::filesystem::path& path) {
    const std::string text = pathWithoutTrailingSeparators(path);
    // For the root, rfind would find the only separator and return an empty name.
    if (text == "/") {
        return text;
    }
    const std::size_t separator = text.rfind(kSeparator);
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

std::string pathExtension(const std::filesystem::path& path) {
    const std::string name = lastPathComponent(path);
    const std::size_t dot = name.rfind('.');
    // For "report.tar.gz" the last dot gives "gz". A dot at 0 (".hidden") or at the end ("name.")
    // gives no extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot + 1);
}

std::filesystem::path deletingPathExtension(const std::filesystem::path& path) {
    const std::string extension = pathExtension(path);
    if (extension.empty()) {
        return path;
    }
    std::string text = pathWithoutTrailingSeparators(path);
    // Several trailing separators come back as one. "/a/b.txt//" is cut to "/a/b.txt", then
    // shortened by "txt" plus its dot to "/a/b", and ends as "/a/b/".
    const bool folderForm = text.size() < path.native().size();
    text.resize(text.size() - extension.size() - 1);
    if (folderForm) {
        text += kSeparator;
    }
    return text;
}

std::filesystem::path appendingPathComponent(const std::filesystem::path& base,
                                             std::string_view name, bool isDirectory) {
    // Resolving the name on its own, before it meets the base, is what keeps "..", a leading "/"
    // and names read from untrusted packages from ever reaching above the base.
    std::string text = base.native();
    for (const std::string_view part : partsBelow(name)) {
        // A separator goes only between parts, so an empty base yields a relative path such as
        // "a/b".
        if (!text.empty() && text.back() != kSeparator) {
            text += kSeparator;
        }
        text += part;
    }
    // With no part appended, this only makes sure a non-empty base ends in "/".
    if (isDirectory && !text.empty() && text.back() != kSeparator) {
        text += kSeparator;
    }
    return text;
}

std::string fileURLString(const std::filesystem::path& path) {
    std::string absolute = path.native();
    if (absolute.empty() || absolute.front() != kSeparator) {
        // If the current folder cannot be read, it counts as empty and becomes "/". The relative
        // path is then placed under the root.
        std::error_code ignored;
        std::string folder = std::filesystem::current_path(ignored).native();
        if (folder.empty() || folder.back() != kSeparator) {
            folder += kSeparator;
        }
        absolute = folder + absolute;
    }
    return "file://" + percentEncoded(absolute, UrlPart::path);
}

}  // namespace platform
