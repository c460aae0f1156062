#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LxOrbinDocument/Json/JsonProject.h"

class OrbProject;

// A document's project, made straight from the document's text: the road a package's document
// takes when it is opened (the pipeline is laid out in DocumentTextMapping.cpp).
struct DocumentProject {
    // The document without its task tree: header, team, calendar, image ids.
    JsonProject document;
    // Null when the document holds no project that can be made (no "Uid").
    std::shared_ptr<OrbProject> project;
    // The debug lines telling the links the mapping refused, held for the caller to log where
    // its road comes to the mapping.
    std::vector<std::string> linkLines;
};

// The grain the opening cuts a text of `length` bytes at; 0 for a text it reads whole.
std::size_t documentGrain(std::size_t length);

// The project of `text` and its document, as the plain road makes them
// (JsonProjectData::fromText, then DataMapService::map): the same project field by field, the
// same document. None where fromText gives none. Long texts are read and mapped on the calling
// thread and the pool. Running out of memory throws std::bad_alloc, and is not tried again
// another way; nothing else is thrown.
std::optional<DocumentProject> projectOfDocumentText(std::string_view text);
// What the reading in runs tells its caller, so that the text need not stay whole to the end:
// `runRead` is given the bytes [begin, end) of each run once they have been read, on the pool's
// threads at once, and may let them go; `restore`, called before the text is read whole after
// all, puts back whatever went, or throws. Either may be empty.
struct TextRelease {
    std::function<void(std::size_t begin, std::size_t end)> runRead;
    std::function<void()> restore;
};

// The same with the text cut into runs of about `grain` bytes, whatever its length (0: read
// whole): every cut gives the same, whatever `release` lets go and restores. Throws what
// `release.restore` throws.
std::optional<DocumentProject> projectOfDocumentText(std::string_view text, std::size_t grain,
                                                     const TextRelease& release = {});
