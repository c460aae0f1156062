// Opening a project package into a working folder. Only the files the document names are copied
// out of the unzip folder, so whatever else a package holds never reaches the working folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "LxLog/ErrorLogging.h"
#include "LxLog/Log.h"
#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/ProjectWorkingFolder.h"
#include "LxOrbinDocument/Manager/internal/PackageImages.h"
#include "LxOrbinDocument/Mapper/DocumentTextMapping.h"
#include "folder/ItemRemoval.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/foundation/AnyError.h"
#include "platform/json/BlankDropping.h"
#include "utility/LxUniqueIdentifier.h"
#include "zip/LxZip.h"

namespace {

using WorkingFolder = OrbinDocumentManager::ProjectWorkingFolder;

// The entry the document is read from: "project.moc" at the top of the package, by its path as
// unpacked ("./project.moc" is the same).
constexpr char kDocumentEntry[] = "project.moc";

// What an entry stored in `storedSize` bytes may unpack to: at most `inflation` times those
// bytes, but never less than `exempt` (below it any ratio is harmless) nor more than `maximum`.
std::uint64_t inflationBound(std::uint64_t storedSize, std::uint64_t inflation,
                             std::uint64_t exempt, std::uint64_t maximum) {
    const std::uint64_t inflated =
        storedSize > maximum / inflation ? maximum : storedSize * inflation;
    return std::min(maximum, std::max(inflated, exempt));
}

// What each entry of a package may hold: the document what the reader would read, any other
// entry (unpacked, if never copied out) what an image may be, all images together what the image
// budget leaves; an image no more than its kind may inflate. The document is told apart exactly
// as it is kept, or one under a name the opener reads would get an image's bound.
//
// The document is held to no inflation bound, so what the saving road writes always opens
// again (indented lines deflate far more than what they hold). What it costs stays bounded all
// the same, however much padding it holds: one that deflates less than
// LxZip::kMostWholeInflation times is inflated into room its stored bytes bound, and one that
// deflates more has the blanks between its tokens dropped as it is streamed, so that its copy
// grows with its tokens alone.
class PackageEntryBounds {
public:
    std::optional<std::uint64_t> operator()(const LxZip::EntryDeclaration& entry) {
        using Manager = OrbinDocumentManager;
        if (entry.name == kDocumentEntry) {
            return JsonProjectData::kMaximumFileSize;
        }
        const std::uint64_t limit =
            std::min(imagesLeft_, inflationBound(entry.storedSize, Manager::kMaximumImageInflation,
                                                 Manager::kImageSizeFreeOfInflationBound,
                                                 Manager::kMaximumImageSize));
        imagesLeft_ -= std::min(imagesLeft_, entry.size);
        return limit;
    }

private:
    std::uint64_t imagesLeft_ = OrbinDocumentManager::kMaximumImagesSize;
};

}  // namespace

std::shared_ptr<OrbProject> OrbinDocumentManager::load(const LxFile& file,
                                                       const LxFolder& folder) const {
    try {
        DocumentProject opened = _jsonProject(file, folder);
        // The mapping's lines come once the files are in place.
        for (const std::string& line : opened.linkLines) {
            Log::debug(line);
        }
        if (!opened.project) {
            Log::error("Failed to convert from json project object:" +
                       Log::escaped(file.pathString()));
            throw OrbinDocumentError::InvalidProjectData();
        }
        return std::move(opened.project);
    } catch (const OrbinDocumentError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // No fault of the package: it is not read again another way.
        Log::error("Not enough memory to open the .orb file \"" + Log::escaped(file.pathString()) +
                   "\"");
        throw OrbinDocumentError::OpenError();
    } catch (...) {
        // Every step guards its own calls; nothing foreseen gets here.
        lx::log(platform::AnyError::current(),
                "Failed to open the .orb file \"" + Log::escaped(file.pathString()) + "\"");
        throw OrbinDocumentError::OpenError();
    }
}

DocumentProject OrbinDocumentManager::_jsonProject(const LxFile& file,
                                                   const LxFolder& workingFolder) const {
    if (!file.exists()) {
        Log::error(".orb file loading failed as the file does not exist:" +
                   Log::escaped(file.pathString()));
        throw OrbinDocumentError::FileNotExist();
    }
    std::optional<LxFolder> unzipped;
    try {
        unzipped = LxFolder::tmpFolder().child(LxUniqueIdentifier::shared().uuidString(), false);
    } catch (...) {
        lx::log(platform::AnyError::current(),
                "Failed to unzip the .orb file \"" + Log::escaped(file.pathString()) + "\"");
        throw OrbinDocumentError::InvalidFileFormat();
    }
    // Removed on every road; a failed removal only wastes space in the temporary folder.
    const struct Removal {
        const LxFolder& folder;
        ~Removal() { deleteIfPresent(folder, "Failed to remove unzip cache folder at "); }
    } removal{*unzipped};
    const LxFolder& unzipFolder = *unzipped;
    // The document's bytes are kept as unpacked, and the project is made of them while they
    // are written out: a large plan's document takes seconds to reach the disk.
    std::optional<std::string> documentText;
    try {
        LxZip::unzipFile(file.url(), unzipFolder.url(),
                         {.entrySizeLimit = PackageEntryBounds(),
                          .keeping =
                              [&documentText](const std::string& name) {
                                  return name == kDocumentEntry ? &documentText.emplace() : nullptr;
                              },
                          .condensing = [](const std::string&) -> LxZip::KeptBytesCondenser {
                              return [dropping = platform::json::BlankDropping()](
                                         std::span<char> bytes) mutable {
                                  return dropping.condense(bytes);
                              };
                          }});
    } catch (const std::bad_alloc&) {
        // Memory that runs out while the package unpacks is no fault of the package.
        throw;
    } catch (...) {
        lx::log(platform::AnyError::current(),
                "Failed to unzip the .orb file \"" + Log::escaped(file.pathString()) + "\"");
        throw OrbinDocumentError::InvalidFileFormat();
    }
    if (!documentText) {
        Log::error("Failed to load project as there is no json file in teh zip file:" +
                   Log::escaped(file.pathString()));
        throw OrbinDocumentError::InvalidFileContent();
    }

    const LxFile unzippedJsonFile = unzipFolder.file("project.moc");
    std::optional<DocumentProject> read;
    bool written = false;
    {
        // Held no longer than the reading: the images are copied without it.
        DocumentText text(std::move(*documentText));
        documentText.reset();
        platform::dispatch::concurrentPerform(2, [&](std::size_t part) {
            if (part == 0) {
                written = text.writeCopy(unzippedJsonFile.url());
            } else {
                read = projectOfDocumentText(text);
            }
        });
    }
    if (!read) {
        Log::error("Failed to pharse project json file:" + Log::escaped(file.pathString()));
        throw OrbinDocumentError::InvalidJson();
    }
    DocumentProject opened = std::move(*read);
    const JsonProject& document = opened.document;

    const auto copyFailure = [&file] {
        Log::error("Failed to copy the json file when opening project at:" +
                   Log::escaped(file.pathString()));
        return OrbinDocumentError::OpenError();
    };
    if (!written) {
        throw copyFailure();
    }
    const WorkingFolder working(workingFolder);
    try {
        // Moved, not copied: a large plan's document is hundreds of megabytes.
        unzippedJsonFile.move(working.jsonFile());
    } catch (...) {
        throw copyFailure();
    }

    // An empty member list still gets its (empty) photo folder, as the package's writer expects.
    if (document.peoples) {
        working.photoFolder().createIfNotExist();
        for (const JsonPeople& people : *document.peoples) {
            if (people.photoId && lx::internal::isPackageImageId(*people.photoId, "photo")) {
                _copyImageFromUnzipFolderToWorkingFolder(
                    unzipFolder, *people.photoId, working.photoFile(*people.photoId), "photo");
            }
        }
    }
    if (document.imageId && lx::internal::isPackageImageId(*document.imageId, "tile cover image")) {
        _copyImageFromUnzipFolderToWorkingFolder(unzipFolder, *document.imageId,
                                                 working.tileCoverImageFile(*document.imageId),
                                                 "tile cover image");
    }
    if (document.pdfBannerImageId &&
        lx::internal::isPackageImageId(*document.pdfBannerImageId, "pdf banner image")) {
        _copyImageFromUnzipFolderToWorkingFolder(unzipFolder, *document.pdfBannerImageId,
                                                 working.pdfBannerFile(*document.pdfBannerImageId),
                                                 "pdf banner image");
    }
    return opened;
}

// A second image of the same id fails to copy (the first is in place) and is only logged; a
// missing image, an undecodable PNG or a failed conversion are passed over without a line.
void OrbinDocumentManager::_copyImageFromUnzipFolderToWorkingFolder(
    const LxFolder& sourceFolder, const std::string& imageId, const LxFile& workingFile,
    std::string_view logSeed) const {
    const LxFile jpeg = sourceFolder.file(imageId + ".jpg");
    if (lx::internal::isRegularFile(jpeg)) {
        try {
            jpeg.copy(workingFile);
        } catch (...) {
            Log::error("Failed to copy " + std::string(logSeed) + " of " + Log::escaped(imageId) +
                       " as " +
                       Log::escaped(platform::localizedDescription(std::current_exception())));
        }
        return;
    }
    lx::internal::convertPngToJpeg(sourceFolder.file(imageId + ".png"), workingFile);
}
