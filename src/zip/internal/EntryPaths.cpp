/*
 * Checks an archive entry's name and turns it into a relative path, or refuses the archive. The
 * name is split at '/' with empty and "." parts dropped. The parts are then checked for "..",
 * emptiness, and the part-count and length limits in LxZip. The result keeps both the parts and
 * their '/'-joined form.
 */
#include "zip/internal/EntryPaths.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "LxLog/Log.h"
#include "platform/foundation/UnicodeText.h"
#include "zip/LxZip.h"

namespace zip_internal {

namespace {

// The parts of a name that name something: "a//./b/" gives {"a", "b"}.
std::vector<std::string> namedParts(std::string_view name) {
    std::vector<std::string> parts;
    while (!name.empty()) {
        const std::size_t separator = name.find('/');
        const std::string_view part = name.substr(0, separator);
        // With no '/' left, the rest is the last part. A trailing '/' leaves an empty rest, which
        // ends the loop.
        name =
            separator == std::string_view::npos ? std::string_view() : name.substr(separator + 1);
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& part : parts) {
        if (!path.empty()) {
            path += '/';
        }
        path += part;
    }
    return path;
}

}  // namespace

EntryPath entryPathOf(const ArchiveEntry& entry) {
    // The raw name is checked, since the NUL lies there; it is repaired as UTF-8 only for the
    // message.
    if (entry.rawName.find('\0') != std::string::npos) {
        refuseArchive("Refusing the zip entry \"" +
                      Log::escaped(platform::repairedUTF8(entry.rawName)) +
                      "\": its name holds a NUL byte");
    }
    if (entry.name.front() == '/') {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": its name is an absolute path");
    }
    std::vector<std::string> parts = namedParts(entry.name);
    // ".." is looked for after empty and "." parts are dropped, and it is never resolved: "a/../b"
    // is refused, not read as "b".
    if (std::find(parts.begin(), parts.end(), "..") != parts.end()) {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": its name leads out of its folder");
    }
    // Names such as "./" or "//" leave no parts.
    if (parts.empty()) {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": its name names no file");
    }
    if (parts.size() > LxZip::kMaximumEntryPathParts) {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": its name has more than " +
                      std::to_string(LxZip::kMaximumEntryPathParts) + " parts");
    }
    std::string path = joined(parts);
    // The limit applies to the joined path, not the raw name: "a//./b" counts as "a/b", 3 bytes.
    if (path.size() > LxZip::kMaximumEntryPathLength) {
        refuseArchive("Refusing the zip entry \"" + Log::escaped(entry.name) +
                      "\": its path is longer than " +
                      std::to_string(LxZip::kMaximumEntryPathLength) + " bytes");
    }
    return {std::move(parts), std::move(path)};
}

}  // namespace zip_internal
