#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LxOrbinDocument/Json/JsonProject.h"
#include "LxOrbinDocument/Mapper/DocumentText.h"

class OrbProject;

// The road of a document's text to its project, taken when a package is opened. A plan of a
// million tasks is some 750 MB of text; read whole into records and then mapped, it would hold
// the text, every record and the project at once, and use one thread for most of the work.
// Instead the text is cut once, and the cut serves reading and mapping alike:
//
//   1. Cut.    A text of 1 MiB or more is cut into runs of task-list elements ("Childs") of
//              about a grain each (platform::json::splitIntoElementRuns), a grain being a
//              quarter of a thread's share of the text. When runs hold less than half of the
//              text, it is read whole.
//   2. Around. The text around the runs is read into records: header, team, calendar and the
//              tasks above and between the runs, each run's place noted
//              (jsonRecord::readProjectDocumentAroundRuns).
//   3. Map.    The project is made of the header and team, and the tasks of those records are
//              mapped on this thread (TaskTreeInRuns).
//   4. Runs.   Each run is read and mapped with its subtrees on the pool, under the task whose
//              list it stands in; its records are dropped as soon as they are mapped, and its
//              text may go (DocumentText).
//   5. Join.   Each run's tasks are placed among their siblings, and the dates of the tasks
//              above the runs refreshed leaf to root.
//   6. Finish. Calendar, the groups' other values (run by run side by side, the leaves' figures
//              read side by side), link targets, numbers and links
//              (project_mapping::completeProject).
//
// Whatever fails on the way (a run that is none, text the reading refuses) drops what was made,
// and the text takes the plain road: read whole, what went of it read back first
// (JsonProjectData::fromText), and mapped on this thread (DataMapService::map). That road tells
// a fault exactly, and is the one every cut is tested against. Running out of memory is no fault of
// the text and takes no other road.

// A document's project, made straight from the document's text.
struct DocumentProject {
    // The document without its task tree: header, team, calendar, image ids.
    JsonProject document;
    // Null when the document holds no project that can be made (no "Uid").
    std::shared_ptr<OrbProject> project;
    // The debug lines telling the links the mapping refused, held for the caller to log where
    // its road comes to the mapping.
    std::vector<std::string> linkLines;
};

// The project of `text` and its document, as the plain road makes them: the same project field
// by field, the same document. None where JsonProjectData::fromText gives none. The text is cut
// into runs of about `grain` bytes (0: read whole; none: the grain its length calls for); each
// run is told read (DocumentText::runRead) once it is, and every cut gives the same, whatever
// `text` lets go meanwhile. Running out of memory throws std::bad_alloc; otherwise only what
// DocumentText::whole throws is thrown.
std::optional<DocumentProject> projectOfDocumentText(
    DocumentText& text, std::optional<std::size_t> grain = std::nullopt);
