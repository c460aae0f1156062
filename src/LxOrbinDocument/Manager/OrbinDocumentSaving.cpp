// Saving a project into its working folder and packing the folder into a package.
//
// The package is flat: every entry is named by its file's own name, "project.moc" and
// "<id>.jpg", because the opening road looks only at the top of the archive and files each
// image back by the id the document gives it.
#include <cstddef>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LxLog/ErrorLogging.h"
#include "LxLog/Log.h"
#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/ProjectWorkingFolder.h"
#include "LxOrbinDocument/Manager/internal/PackageImages.h"
#include "LxOrbinDocument/Mapper/ProjectDocumentText.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "platform/dispatch/WriteBehind.h"
#include "platform/foundation/AnyError.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileSystemError.h"
#include "zip/LxZip.h"

namespace {

using WorkingFolder = OrbinDocumentManager::ProjectWorkingFolder;

std::string inQuotes(std::string_view text) {
    std::string result = "\"";
    result += text;
    result += '"';
    return result;
}

std::string saveFailureLine(std::string_view name, const LxFile& jsonFile) {
    return "Failed to save project " + inQuotes(Log::escaped(name)) +
           " to json file: " + inQuotes(jsonFile.description());
}

// The working copy of the document is written in pieces of this size as it is rendered, so the
// whole text is never held beside the model.
constexpr std::size_t kWorkingCopyPieceSize = std::size_t{1} << 20;

// Writes the working copy of the document, each piece while the next is made, all or nothing.
// Unflushed: the working folder does not outlive the machine (the package is flushed). Throws
// platform::FileSystemError when the file cannot be written, an encoding error when a value
// cannot be.
void writeWorkingCopy(const OrbProject& project, const LxFile& jsonFile) {
    platform::AtomicFileWriter file(jsonFile.url());
    {
        platform::WriteBehind behind([&file](std::string_view piece) { file.write(piece); });
        writeProjectDocumentText(project, kWorkingCopyPieceSize,
                                 [&behind](std::string_view piece) { behind.add(piece); });
        behind.finish();
    }
    file.commit(platform::AtomicFileWriter::Durability::unflushed);
}

// The text cannot be written at all. An older document left in the folder would be packed as
// this project's; it is only ever a copy of a package the user still has.
void removeUnwritableDocument(const LxFile& jsonFile) {
    try {
        if (jsonFile.exists()) {
            jsonFile.delete_();
        }
    } catch (...) {
        // The failed save is what the caller hears of.
    }
}

// Made once the failed save has let go of what it held; when even the line finds no memory, it
// is left out and the save still fails as one.
void logMemoryShortage(std::string_view name, const LxFolder& folder) {
    try {
        Log::error("Not enough memory to save project " + inQuotes(Log::escaped(name)) +
                   " to json file: " + inQuotes(WorkingFolder(folder).jsonFile().description()));
    } catch (const std::bad_alloc&) {
        // The failed save is what the caller hears of.
    }
}

}  // namespace

// Memory may run out anywhere here, in naming the file or in a line about another failure too:
// that is no fault of the document, which the caller may well save again once there is memory,
// so the earlier copy stays.
void OrbinDocumentManager::saveProject(const OrbProject& project, const LxFolder& folder) const {
    try {
        const LxFile jsonFile = WorkingFolder(folder).jsonFile();
        try {
            writeWorkingCopy(project, jsonFile);
            return;
        } catch (const platform::FileSystemError&) {
            lx::log(platform::AnyError::current(),
                    "Failed to save project to file " + Log::escaped(jsonFile.pathString()));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            removeUnwritableDocument(jsonFile);
        }
        Log::error(saveFailureLine(project.name(), jsonFile));
    } catch (const std::bad_alloc&) {
        logMemoryShortage(project.name(), folder);
    }
    throw OrbinDocumentError::SaveError();
}

void OrbinDocumentManager::orbFile(const OrbProject& project, const LxFolder& folder,
                                   const LxFile& file) const {
    const WorkingFolder working(folder);
    const LxFile jsonFile = working.jsonFile();
    if (!jsonFile.exists()) {
        Log::error("Failed to save project " + inQuotes(Log::escaped(project.name())) +
                   " because the json file does not exist");
        throw OrbinDocumentError::SaveError();
    }
    try {
        std::vector<ZipItem> items{{jsonFile.pathString(), "project.moc"}};
        const auto append = [&](const LxFolder& source, const std::optional<std::string>& imageId,
                                std::string_view logSeed) {
            if (imageId) {
                if (auto item =
                        _copyImageFileFromWorkingFolderToOrbFile(source, *imageId, logSeed)) {
                    items.push_back(std::move(*item));
                }
            }
        };
        // A copy of the list, taken under the team's lock; the images are looked up after it.
        for (const auto& member : project.team()->members()) {
            append(working.photoFolder(), member->photoid(), "photo");
        }
        append(working.tileCoverImageFolder(), project.imageId(), "tile cover image");
        append(working.pdfBannerFolder(), project.pdfBannerImageId(), "pdf banner image");

        std::vector<std::filesystem::path> paths;
        paths.reserve(items.size());
        for (const ZipItem& item : items) {
            paths.emplace_back(item.path);
        }
        LxZip::zipFiles(paths, file.url(), {.readBack = LxZip::ReadBack::byReceiver});
    } catch (...) {
        lx::log(platform::AnyError::current(), "Failed to save project " +
                                                   inQuotes(Log::escaped(project.name())) +
                                                   " as .orb file, with error");
        throw OrbinDocumentError::SaveError();
    }
}

std::optional<std::string> OrbinDocumentManager::jsonString(const OrbProject& project,
                                                            bool /*prettyPrint*/) const {
    return projectDocumentText(project);
}

std::optional<OrbinDocumentManager::ZipItem>
OrbinDocumentManager::_copyImageFileFromWorkingFolderToOrbFile(const LxFolder& sourceFolder,
                                                               const std::string& imageId,
                                                               std::string_view logSeed) const {
    if (!lx::internal::isPackageImageId(imageId, logSeed)) {
        return std::nullopt;
    }
    std::string name = imageId + ".jpg";
    const LxFile jpeg = sourceFolder.file(name);
    if (lx::internal::isRegularFile(jpeg) ||
        lx::internal::convertPngToJpeg(sourceFolder.file(imageId + ".png"), jpeg)) {
        return ZipItem{jpeg.pathString(), std::move(name)};
    }
    Log::warning(std::string(logSeed) + " [" + Log::escaped(imageId) +
                 "] is not exist in the project working directory");
    return std::nullopt;
}
