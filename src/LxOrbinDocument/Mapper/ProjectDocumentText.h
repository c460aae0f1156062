#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class OrbProject;

// The document text of a project, written straight from the model: the text
// JsonProjectData::jsonString() writes for DataMapService::map(project), byte for byte, without
// the whole record tree ever existing beside it. Each task's record is made just before it is
// written and dropped once its subtree is, so the text, the model and one record per level of
// the tree are all the memory it takes. It goes one call deeper per level of the tree, as far
// as the writer's nesting limit lets it before that fails the text.
//
// None when a value cannot be written (see JsonProjectData::jsonString()) or there is no memory
// for the text; nothing is thrown.
//
// Example:
//   const std::optional<std::string> text = projectDocumentText(*project);
std::optional<std::string> projectDocumentText(const OrbProject& project);

// The same text handed to `take` in pieces of about `pieceSize` bytes, in order
// (platform::json::Encoder::encodeInPieces), so that it is never held whole: the model, one
// piece and one record per level of the tree are all the memory it takes. Throws an
// EncodingError when a value cannot be written, after some pieces may have been handed out
// (throw them away), and passes on whatever `take` throws.
//
// Example:
//   writeProjectDocumentText(*project, 1 << 20, [&](std::string_view piece) { write(piece); });
void writeProjectDocumentText(const OrbProject& project, std::size_t pieceSize,
                              const std::function<void(std::string_view)>& take);
