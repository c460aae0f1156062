#pragma once

#include <cstddef>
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
// The same with the text cut into runs of about `grain` bytes, whatever its length (0: read
// whole): every cut gives the same.
std::optional<DocumentProject> projectOfDocumentText(std::string_view text, std::size_t grain);
