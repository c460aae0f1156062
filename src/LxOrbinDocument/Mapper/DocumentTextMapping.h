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
    // its road comes to the mapping (logLinkLines).
    std::vector<std::string> linkLines;
};

// Logs the held lines at debug level, in order.
void logLinkLines(const DocumentProject& opened);

// How a text is cut into runs of task-list elements read and mapped side by side: a text of
// `leastLength` bytes or more, in runs of about `grain` bytes.
struct DocumentCut {
    std::size_t leastLength;
    std::size_t grain;

    // The cut the opening makes of a text of `length` bytes.
    static DocumentCut forLength(std::size_t length);
};

// The project of `text` and its document, as the plain road makes them
// (JsonProjectData::fromText, then DataMapService::map): the same project field by field, the
// same document. None where fromText gives none. Long texts are read and mapped on the calling
// thread and the pool. Running out of memory throws std::bad_alloc, and is not tried again
// another way; nothing else is thrown.
//
// Example:
//   if (std::optional<DocumentProject> opened = projectOfDocumentText(text)) {
//       use(opened->project, opened->document.peoples);
//   }
std::optional<DocumentProject> projectOfDocumentText(std::string_view text);
// The same with the text cut as `cut` says, whatever its length: every cut gives the same.
std::optional<DocumentProject> projectOfDocumentText(std::string_view text, const DocumentCut& cut);
