#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <unordered_set>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/PackageTestSupport.h"
#include "LxOrbinDocument/Manager/ProjectWorkingFolder.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "platform/dispatch/ConcurrentPerform.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"
#include "support/LargestAllocation.h"
#include "support/LateFaultDocuments.h"
#include "utility/DateExtensions.h"

namespace {

namespace fs = std::filesystem;
using namespace package_test;
using zip_test::CraftedEntry;
using Kind = OrbinDocumentError::Kind;

const OrbinDocumentManager documents;

std::string jpeg() {
    return imageBytes(lx::BitmapImageFileType::jpeg);
}

TEST(OrbinDocumentErrorTest, CasesCompareByKindAndReadAsTheGenericText) {
    EXPECT_EQ(OrbinDocumentError::InvalidJson().localizedDescription(),
              "The operation could not be completed. (OrbinDocumentError error 3.)");
    EXPECT_EQ(OrbinDocumentError::SaveError().kind(), Kind::SaveError);
    const std::unordered_set<OrbinDocumentError> distinct = {OrbinDocumentError::OpenError(),
                                                             OrbinDocumentError::OpenError(),
                                                             OrbinDocumentError::FileNotExist()};
    EXPECT_EQ(distinct.size(), 2U);
}

struct FailingOpen {
    const char* name;
    // Makes the package; may also prepare the working folder.
    std::function<LxFile(const LxFolder& working)> package;
    Kind error;
    // The one line logged; `package` stands for the package's path.
    std::function<std::string(const std::string& package)> line;
    // Where the line's text depends on the system, only its beginning is compared.
    bool wholeLine = true;
    std::function<LxFolder(const LxFolder& working)> workingFolder = [](const LxFolder& working) {
        return working;
    };
};

LxFile packageWithDocument(const std::string& document) {
    return craftedPackage("plan.orb", {{"project.moc", document}});
}

std::string deeplyNestedDocument(int depth) {
    std::string text = R"({"Uid": "DEEP", "Root": )";
    for (int level = 0; level < depth; ++level) {
        text += R"({"Uid": 1, "Childs": [)";
    }
    for (int level = 0; level < depth; ++level) {
        text += "]}";
    }
    return text + "}";
}

// A deflated entry of `size` zeros: a few kilobytes in the package, `size` bytes unpacked.
CraftedEntry zerosEntry(const std::string& name, std::size_t size) {
    return deflatedEntry(name, std::string(size, '\0'));
}

const std::string kPhotoDocument = R"({"Uid": "B", "Ples": [{"Id": 1, "Nm": "A", "Pt": "P"}]})";

// A plan of `size` bytes padded with white space, with a letter every `letterEvery` bytes of
// the padding (0: blanks alone): blanks deflate a thousandfold, blanks with a letter every 64
// bytes some thirtyfold, as much as real plans do.
std::string paddedDocument(std::size_t size, std::size_t letterEvery = 0) {
    std::string document = R"({"Uid": "LARGE", "Note": ")";
    const std::size_t paddingEnd = size - 2;
    std::uint32_t state = 12345;
    for (std::size_t index = document.size(); index < paddingEnd; ++index) {
        state = state * 1664525U + 1013904223U;
        const bool letter = letterEvery != 0 && index % letterEvery == 0;
        document += letter ? static_cast<char>('a' + (state >> 24) % 26) : ' ';
    }
    return document + "\"}";
}

// Every road that stops an opening: its case, exactly one error line, and no unzip folder left
// behind.
TEST(PackageOpeningTest, EveryFailureIsOneCaseAndOneLineAndLeavesNoUnzipFolder) {
    const auto unzipLine = [](const std::string& package) {
        return "error: Failed to unzip the .orb file \"" + package + "\": ";
    };
    const std::vector<FailingOpen> cases = {
        {"missing package",
         [](const LxFolder&) { return LxFile(test_files::sandbox() / "no.orb"); },
         Kind::FileNotExist,
         [](const std::string& package) {
             return "error: .orb file loading failed as the file does not exist:" + package;
         }},
        {"folder", [](const LxFolder&) { return LxFile(newWorkingFolder("a-folder.orb").url()); },
         Kind::InvalidFileFormat, unzipLine, false},
        {"not an archive",
         [](const LxFolder&) { return LxFile(test_files::put(test_files::sandbox() / "x.orb")); },
         Kind::InvalidFileFormat,
         [&](const std::string& package) {
             return unzipLine(package) +
                    "The operation could not be completed. (LxZipError error 1.)";
         }},
        {"entry climbing out",
         [](const LxFolder&) {
             return craftedPackage("up.orb", {{"project.moc", "{}"}, {"../escape.jpg", "x"}});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"absolute entry",
         [](const LxFolder&) {
             return craftedPackage("abs.orb", {{"project.moc", "{}"}, {"/abs.jpg", "x"}});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"photo inflating beyond the image bound",
         [](const LxFolder&) {
             return craftedPackage(
                 "bomb.orb", {{"project.moc", kPhotoDocument},
                              zerosEntry("P.jpg", OrbinDocumentManager::kMaximumImageSize + 1)});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"document declared beyond the document bound",
         [](const LxFolder&) {
             CraftedEntry document{"project.moc", "{}"};
             document.uncompressedSize =
                 static_cast<std::uint32_t>(JsonProjectData::kMaximumFileSize + 1);
             return craftedPackage("big.orb", {document});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"document under its other name declared beyond the document bound",
         [](const LxFolder&) {
             CraftedEntry document{"./project.moc", "{}"};
             document.uncompressedSize =
                 static_cast<std::uint32_t>(JsonProjectData::kMaximumFileSize + 1);
             return craftedPackage("big.orb", {document});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"photos each within the image bound, inflating a thousandfold",
         [](const LxFolder&) {
             std::vector<CraftedEntry> entries = {{"project.moc", kPhotoDocument}};
             const CraftedEntry filler = zerosEntry("P.jpg", 4 << 20);
             for (int photo = 0; photo < 16; ++photo) {
                 entries.push_back(filler);
                 entries.back().name = std::to_string(photo) + ".jpg";
             }
             return craftedPackage("filler.orb", entries);
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"photos each small, more than the package's image budget together",
         [](const LxFolder&) {
             std::vector<CraftedEntry> entries = {{"project.moc", kPhotoDocument}};
             const CraftedEntry small =
                 zerosEntry("P.jpg", OrbinDocumentManager::kImageSizeFreeOfInflationBound);
             const std::uint64_t count = OrbinDocumentManager::kMaximumImagesSize /
                                             OrbinDocumentManager::kImageSizeFreeOfInflationBound +
                                         1;
             for (std::uint64_t photo = 0; photo < count; ++photo) {
                 entries.push_back(small);
                 entries.back().name = std::to_string(photo) + ".jpg";
             }
             return craftedPackage("many.orb", entries);
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"photos sharing one stream",
         [](const LxFolder&) {
             CraftedEntry first = zerosEntry("P.jpg", 1 << 20);
             CraftedEntry second = first;
             second.name = "Q.jpg";
             second.directoryOffset = 0;
             return craftedPackage("overlap.orb", {first, second, {"project.moc", kPhotoDocument}});
         },
         Kind::InvalidFileFormat, unzipLine, false},
        {"document in a sub-folder",
         [](const LxFolder&) {
             return craftedPackage("sub.orb", {{"sub/project.moc", "{}"}});
         },
         Kind::InvalidFileContent,
         [](const std::string& package) {
             return "error: Failed to load project as there is no json file in teh zip file:" +
                    package;
         }},
        {"not JSON", [](const LxFolder&) { return packageWithDocument("{not json"); },
         Kind::InvalidJson,
         [](const std::string& package) {
             return "error: Failed to pharse project json file:" + package;
         }},
        {"wrong type", [](const LxFolder&) { return packageWithDocument(R"({"Uid": 5})"); },
         Kind::InvalidJson,
         [](const std::string& package) {
             return "error: Failed to pharse project json file:" + package;
         }},
        {"task type 3",
         [](const LxFolder&) {
             return packageWithDocument(R"({"Uid": "X", "Root": {"Uid": 0, "Type": 3}})");
         },
         Kind::InvalidJson,
         [](const std::string& package) {
             return "error: Failed to pharse project json file:" + package;
         }},
        {"100 000 levels deep",
         [](const LxFolder&) { return packageWithDocument(deeplyNestedDocument(100'000)); },
         Kind::InvalidJson,
         [](const std::string& package) {
             return "error: Failed to pharse project json file:" + package;
         }},
        {"working folder missing", [](const LxFolder&) { return packageWithDocument("{}"); },
         Kind::OpenError,
         [](const std::string& package) {
             return "error: Failed to copy the json file when opening project at:" + package;
         },
         true, [](const LxFolder&) { return LxFolder(test_files::sandbox() / "absent", false); }},
        {"working folder holds a document",
         [](const LxFolder& working) {
             working.file("project.moc").write("earlier");
             return packageWithDocument("{}");
         },
         Kind::OpenError,
         [](const std::string& package) {
             return "error: Failed to copy the json file when opening project at:" + package;
         }},
        {"no Uid", [](const LxFolder&) { return packageWithDocument(R"({"Name": "N"})"); },
         Kind::InvalidProjectData,
         [](const std::string& package) {
             return "error: Failed to convert from json project object:" + package;
         }},
    };
    for (const FailingOpen& c : cases) {
        SCOPED_TRACE(c.name);
        const LxFolder working = newWorkingFolder(std::string("work-") + c.name);
        const LxFile package = c.package(working);
        const LogCapture log;
        try {
            documents.load(package, c.workingFolder(working));
            ADD_FAILURE() << "opened";
        } catch (const OrbinDocumentError& error) {
            EXPECT_EQ(error.kind(), c.error);
        }
        // The unzip itself warns about an entry it refuses; the opening's own line is the error.
        std::vector<std::string> lines = loggedMessages(log);
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("warning: "); });
        ASSERT_EQ(lines.size(), 1U);
        const std::string expected = c.line(package.pathString());
        if (c.wholeLine) {
            EXPECT_EQ(lines[0], expected);
        } else {
            EXPECT_TRUE(lines[0].starts_with(expected)) << lines[0];
        }
        EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    }
}

// Image data that barely compresses, as JPEG data does, opens at any size within the image
// bound: only filler is held to the inflation bound.
TEST(PackageOpeningTest, AnImageThatBarelyCompressesOpensWhateverItsSize) {
    std::string photo(3 << 20, '\0');
    std::uint32_t state = 12345;
    for (char& byte : photo) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<char>(state >> 24);
    }
    const LxFolder working = newWorkingFolder();
    const LxFile package = craftedPackage(
        "plan.orb", {{"project.moc", kPhotoDocument}, deflatedEntry("P.jpg", photo)});
    documents.load(package, working);
    EXPECT_EQ(test_files::contentOf(working.file("Photo/P.jpg").url()), photo);
}

TEST(PackageOpeningTest, AMissingPackageMakesNoFolderAtAll) {
    const LxFolder working = newWorkingFolder();
    EXPECT_THROW(documents.load(LxFile(test_files::sandbox() / "no.orb"), working),
                 OrbinDocumentError);
    EXPECT_EQ(itemsBelow(test_files::sandbox()), std::vector<std::string>{"work/"});
}

TEST(PackageOpeningTest, AProjectlessDocumentStillFillsTheWorkingFolder) {
    const LxFolder working = newWorkingFolder();
    const std::string document = R"({"Name": "N", "Ples": [{"Id": 1, "Nm": "A", "Pt": "P"}]})";
    const LxFile package =
        craftedPackage("plan.orb", {{"project.moc", document}, {"P.jpg", jpeg()}});
    EXPECT_THROW(documents.load(package, working), OrbinDocumentError);
    EXPECT_EQ(itemsBelow(working.url()),
              (std::vector<std::string>{"Photo/", "Photo/P.jpg", "project.moc"}));
    EXPECT_EQ(test_files::contentOf(working.file("project.moc").url()),
              R"({"Name":"N","Ples":[{"Id":1,"Nm":"A","Pt":"P"}]})");
}

// Which images reach the working folder, and under which names.
TEST(PackageOpeningTest, CopiesTheNamedImagesAndConvertsPngOnlyOnes) {
    const LxFolder working = newWorkingFolder();
    const std::string photo = jpeg();
    const std::string png = imageBytes(lx::BitmapImageFileType::png, 128);
    const LxFile package = craftedPackage(
        "plan.orb", {{"project.moc", R"({"Uid": "U", "Image": "T", "Banner": "B", "Ples": [
                         {"Id": 1, "Nm": "A", "Pt": "A1"}, {"Id": 2, "Nm": "B", "Pt": "B2"},
                         {"Id": 3, "Nm": "C", "Pt": ""}, {"Id": 4, "Nm": "D", "Pt": "gone"},
                         {"Id": 5, "Nm": "E"}]})"},
                     {"A1.jpg", photo},
                     {"B2.png", png},
                     {"T.jpg", "tile"},
                     {"B.png", png},
                     {"other.jpg", photo},
                     {"Photo/A1.jpg", "not looked at"}});
    const LogCapture log;
    const auto project = documents.load(package, working);

    EXPECT_EQ(project->uniqueId(), "U");
    EXPECT_EQ(itemsBelow(working.url()),
              (std::vector<std::string>{"B.jpg", "Photo/", "Photo/A1.jpg", "Photo/B2.jpg", "T.jpg",
                                        "project.moc"}));
    EXPECT_EQ(test_files::contentOf(working.file("Photo/A1.jpg").url()), photo);
    EXPECT_EQ(test_files::contentOf(working.file("T.jpg").url()), "tile");
    for (const char* converted : {"Photo/B2.jpg", "B.jpg"}) {
        SCOPED_TRACE(converted);
        EXPECT_TRUE(isJpeg(test_files::contentOf(working.file(converted).url())));
        EXPECT_EQ(imageSize(working.file(converted).url()), QSize(2, 2));
    }
    EXPECT_EQ(loggedMessages(log), std::vector<std::string>{});
}

TEST(PackageOpeningTest, ThePhotoFolderFollowsTheMemberList) {
    struct Case {
        const char* document;
        bool photoFolder;
    };
    const Case cases[] = {{R"({"Uid": "U", "Ples": []})", true}, {R"({"Uid": "U"})", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const LxFolder working = newWorkingFolder(c.photoFolder ? "with" : "without");
        documents.load(craftedPackage("plan.orb", {{"project.moc", c.document}}), working);
        EXPECT_EQ(fs::is_directory(working.url() / "Photo"), c.photoFolder);
    }
}

// A second image of an id already copied fails to copy and is only logged.
TEST(PackageOpeningTest, RepeatedImageIdsAreLoggedAndTheOpeningGoesOn) {
    const LxFolder working = newWorkingFolder();
    const LxFile package =
        craftedPackage("plan.orb", {{"project.moc", R"({"Uid": "U", "Image": "S", "Banner": "S",
                                        "Ples": [{"Id": 1, "Nm": "A", "Pt": "P"},
                                                 {"Id": 2, "Nm": "B", "Pt": "P"}]})"},
                                    {"P.jpg", "photo"},
                                    {"S.jpg", "shared"}});
    const LogCapture log;
    EXPECT_NE(documents.load(package, working), nullptr);

    const std::vector<std::string> lines = loggedMessages(log);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].starts_with("error: Failed to copy photo of P as ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("error: Failed to copy pdf banner image of S as "))
        << lines[1];
    EXPECT_EQ(test_files::contentOf(working.file("Photo/P.jpg").url()), "photo");
    EXPECT_EQ(test_files::contentOf(working.file("S.jpg").url()), "shared");
}

// Ids that are no plain file name could reach files beside or above the folders; they are
// skipped with a warning, nothing outside the folders is read or written, and the ids stay.
TEST(PackageOpeningTest, ImageIdsThatAreNoFileNamesAreSkipped) {
    const fs::path sandbox = test_files::sandbox();
    test_files::put(sandbox / "outside.jpg", "private");
    fs::create_directories(sandbox / "x");
    const LxFolder working = newWorkingFolder();
    const LxFile package = craftedPackage(
        "plan.orb", {{"project.moc", R"({"Uid": "U", "Image": "/x", "Banner": "..", "Ples": [
                         {"Id": 1, "Nm": "A", "Pt": "../../../outside"},
                         {"Id": 2, "Nm": "B", "Pt": "a/b"}]})"},
                     {"a/b.jpg", "nested"}});
    const LogCapture log;
    const auto project = documents.load(package, working);

    EXPECT_EQ(loggedMessages(log),
              (std::vector<std::string>{
                  "warning: photo [../../../outside] is left out as its id is not a file name",
                  "warning: photo [a/b] is left out as its id is not a file name",
                  "warning: tile cover image [/x] is left out as its id is not a file name",
                  "warning: pdf banner image [..] is left out as its id is not a file name"}));
    EXPECT_EQ(itemsBelow(working.url()), (std::vector<std::string>{"Photo/", "project.moc"}));
    EXPECT_EQ(test_files::contentOf(sandbox / "outside.jpg"), "private");
    EXPECT_TRUE(fs::is_empty(sandbox / "x"));
    EXPECT_EQ(project->team()->members().front()->photoid(), "../../../outside");
    EXPECT_EQ(project->imageId(), "/x");
    EXPECT_EQ(project->pdfBannerImageId(), "..");
}

TEST(PackageOpeningTest, OnePackageOpensIntoTwoFoldersAlike) {
    const LxFolder first = newWorkingFolder("first");
    const LxFolder second = newWorkingFolder("second");
    documents.load(LxFile(fixture("rich.orb")), first);
    const auto firstFiles = zip_test::filesBelow(first.url());
    documents.load(LxFile(fixture("rich.orb")), second);

    EXPECT_EQ(zip_test::filesBelow(second.url()), firstFiles);
    EXPECT_EQ(zip_test::filesBelow(first.url()), firstFiles);
}

// The document is read from the bytes unpacked, not from the file: both must be the entry
// that lands at "project.moc", the last of several, and the working folder holds exactly it
// (without the blanks between its tokens), however many pieces it was unpacked in.
TEST(PackageOpeningTest, TheDocumentReadIsTheOneTheWorkingFolderHolds) {
    const std::string notes(3 << 20, 'n');
    const std::string document = R"({"Uid": "LAST", "Note": ")" + notes + R"("})";
    const LxFile package = craftedPackage("plan.orb", {{"project.moc", R"({"Uid": "FIRST"})"},
                                                       {"sub/project.moc", R"({"Uid": "SUB"})"},
                                                       {"./project.moc", document}});
    const LxFolder working = newWorkingFolder();
    const std::shared_ptr<OrbProject> project = documents.load(package, working);
    EXPECT_EQ(project->uniqueId(), "LAST");
    EXPECT_TRUE(project->notes() == notes);
    EXPECT_EQ(itemsBelow(working.url()), std::vector<std::string>{"project.moc"});
    EXPECT_TRUE(test_files::contentOf(working.file("project.moc").url()) ==
                R"({"Uid":"LAST","Note":")" + notes + R"("})");
}

// "" when opening `package` into `working` fails as `kind` (by default an open that could not
// be done), logging `line` alone and leaving nothing behind; else what went otherwise.
std::string failsToOpenLeavingNothing(const LxFile& package, const LxFolder& working,
                                      const std::string& line, Kind kind = Kind::OpenError) {
    const LogCapture log;
    try {
        documents.load(package, working);
        return "opened";
    } catch (const OrbinDocumentError& error) {
        if (error.kind() != kind) {
            return "failed as kind " + std::to_string(static_cast<int>(error.kind()));
        }
    }
    if (loggedMessages(log) != std::vector<std::string>{line}) {
        std::string logged;
        for (const std::string& message : loggedMessages(log)) {
            logged += message + "\n";
        }
        return "logged " + logged;
    }
    if (!itemsBelow(working.url()).empty() || !temporaryLeftovers().empty()) {
        return "left files behind";
    }
    return "";
}

// The document is written out while it is read: a disk that cannot take it fails the open
// with one line, whatever the reading made of it, and leaves no part of it anywhere.
TEST(PackageOpeningTest, ADocumentThatCannotBeWrittenOutFailsTheOpenAndLeavesNothing) {
    const std::string document = R"({"Uid": "FULL", "Note": ")" + std::string(2 << 20, 'n') + "\"}";
    const LxFile package = craftedPackage("full.orb", {deflatedEntry("project.moc", document)});
    const LxFolder working = newWorkingFolder();
    const std::string outcome = child_process::run({}, [&] {
        constexpr rlim_t kFileSizeLimit = 1 << 20;
        const struct rlimit limit = {kFileSizeLimit, kFileSizeLimit};
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return std::string("could not limit the file size");
        }
        return failsToOpenLeavingNothing(
            package, working,
            "error: Failed to copy the json file when opening project at:" + package.pathString());
    });
    EXPECT_EQ(outcome, "");
}

// A large document's own fault, met once part of its text has gone from memory, is told as
// such whatever becomes of the copy written out meanwhile: whole, or cut short by a file-size
// limit of half the document once the text before the fault has gone.
TEST(PackageOpeningTest, ALargeDocumentsOwnFaultIsToldWhateverBecomesOfItsCopy) {
    constexpr std::size_t kDocumentSize = std::size_t{17} << 20;
    const std::string document =
        late_fault_documents::planWithANameForAnIdAfter(kDocumentSize, kDocumentSize / 8 * 7);
    const LxFile package = craftedPackage("late.orb", {deflatedEntry("project.moc", document)});
    const std::string line = "error: Failed to pharse project json file:" + package.pathString();
    for (const rlim_t fileSizeLimit : {RLIM_INFINITY, rlim_t{document.size() / 2}}) {
        SCOPED_TRACE(fileSizeLimit);
        const LxFolder working = newWorkingFolder("work-" + std::to_string(fileSizeLimit));
        const std::string outcome = child_process::run({}, [&] {
            const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
                ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return std::string("could not limit the file size");
            }
            return failsToOpenLeavingNothing(package, working, line, Kind::InvalidJson);
        });
        EXPECT_EQ(outcome, "");
    }
}

// The mapping's lines come where the opening comes to the mapping, after the files are copied,
// as if the project were made last; an opening that fails before it logs none of them.
TEST(PackageOpeningTest, TheMappingsLinesComeLastAndOnlyOnARoadThatMaps) {
    const LxFile package = craftedPackage(
        "linked.orb", {{"project.moc", R"({"Uid": "U", "Ples": [{"Id": 1, "Nm": "A", "Pt": "P"},
                                          {"Id": 2, "Nm": "B", "Pt": "P"}],
             "Root": {"Uid": 0, "Type": 2, "Childs": [
               {"Uid": 1, "Type": 2, "Childs": [
                 {"Uid": 2, "Start": "2024-03-04", "Finish": "2024-03-05"}]},
               {"Uid": 3, "Type": 2, "Childs": [
                 {"Uid": 4, "Start": "2024-03-04", "Finish": "2024-03-05", "Pred": [2]}]}]}})"},
                       {"P.jpg", "photo"}});
    {
        const LogCapture log;
        EXPECT_NE(documents.load(package, newWorkingFolder("opens")), nullptr);
        const std::vector<std::string> lines = loggedMessages(log);
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_TRUE(lines[0].starts_with("error: Failed to copy photo of P as ")) << lines[0];
        EXPECT_EQ(lines[1], "debug: Invalid link - cross project link between task 4 and 2");
    }
    const LxFolder taken = newWorkingFolder("taken");
    taken.file("project.moc").write("earlier");
    const LogCapture log;
    EXPECT_THROW(documents.load(package, taken), OrbinDocumentError);
    EXPECT_EQ(
        loggedMessages(log),
        std::vector<std::string>{"error: Failed to copy the json file when opening project at:" +
                                 package.pathString()});
}

// The sanitizers reserve more address space than any limit leaves.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// As many threads as the pool ever runs: once they run, it starts no more.
constexpr std::size_t kPoolThreads = 64;

// A plan of `tasks` tasks below the root, laid out in lines indented by `indent` blanks.
std::string planOfTasks(int tasks, std::size_t indent = 0) {
    std::string text = "{\"Uid\": \"MEM\", \"Root\": {\"Uid\": 0, \"Childs\": [\n";
    for (int task = 1; task <= tasks; ++task) {
        text += std::string(indent, ' ') + "{\"Uid\": " + std::to_string(task) +
                ", \"Name\": \"Task " + std::to_string(task) +
                "\", \"Start\": \"2024-03-04\", \"Finish\": \"2024-03-08\"}" +
                (task < tasks ? ",\n" : "\n");
    }
    return text + "]}}";
}

// Opens `package` into `working`: "opened", or "out of memory" for an open that failed as one
// (OpenError, the memory line last, after the pool's line if a worker could not start, and
// nothing written), or what went otherwise. No unzip folder may be left either way.
std::string openingUnderMemoryLimit(const LxFile& package, const LxFolder& working,
                                    const std::string& memoryLine) {
    const LogCapture log;
    try {
        documents.load(package, working);
        return temporaryLeftovers().empty() ? "opened" : "opened, leaving the unzip folder";
    } catch (const OrbinDocumentError& error) {
        if (error.kind() != Kind::OpenError) {
            return "failed as kind " + std::to_string(static_cast<int>(error.kind()));
        }
    }
    if (std::string otherwise = unlessToldOfMemoryAlone(loggedMessages(log), memoryLine);
        !otherwise.empty()) {
        return otherwise;
    }
    if (!itemsBelow(working.url()).empty() || !temporaryLeftovers().empty()) {
        return "left files behind";
    }
    return "out of memory";
}

#endif

// Memory that runs out while the project is made is no fault of the package: the opening says
// so, does not read the document again another way, fails as an open that could not be done,
// leaves nothing on disk and the process goes on.
TEST(PackageOpeningTest, RunningOutOfMemoryIsToldAsSuchAndLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
    const std::string document = planOfTasks(200'000);
    const LxFile package = craftedPackage("large.orb", {deflatedEntry("project.moc", document)});
    const LxFile smaller =
        craftedPackage("smaller.orb", {deflatedEntry("project.moc", planOfTasks(30'000))});
    const LxFolder working = newWorkingFolder();
    const std::string outcome = child_process::run({}, [&] {
        // Every thread of the pool is started first, with what each keeps for itself (its
        // calendar above all): the threads' stacks are address space too, and a thread that
        // cannot start is a line of its own. A smaller plan opened warms the rest.
        // Each call keeps a few threads busy; calls inside calls take the pool to its width.
        const auto touch = [](std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            static_cast<void>(lx::toDayOnly(platform::Date::now()));
        };
        platform::dispatch::concurrentPerform(kPoolThreads, [&touch](std::size_t) {
            platform::dispatch::concurrentPerform(kPoolThreads, touch);
        });
        const LxFolder warming = newWorkingFolder("warming");
        documents.load(smaller, warming);
        fs::remove_all(warming.url());
        const rlim_t bytes = address_space::inUse() + 3 * document.size();
        const struct rlimit limit = {bytes, bytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            return std::string("could not limit the address space");
        }
        return failsToOpenLeavingNothing(
            package, working,
            "error: Not enough memory to open the .orb file \"" + package.pathString() + "\"");
    });
    EXPECT_EQ(outcome, "");
#endif
}

// Under any address-space limit an opening ends opened or told as out of memory, never in an
// abort or as a fault of the package, and leaves nothing behind. The limits, above what the
// process holds once the allocator has given back what it keeps spare, were found to run out in
// these phases of a 100,000-task package (a 100 MB document) on a 64-bit Linux; wherever they
// fall on another machine, the outcome must be one of the two.
TEST(PackageOpeningTest, RunningOutOfMemoryInAnyPhaseOfALargeOpeningLeavesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#else
    const std::string document = planOfTasks(100'000, 900);
    const LxFile package = craftedPackage("large.orb", {deflatedEntry("project.moc", document)});
    const std::string memoryLine =
        "error: Not enough memory to open the .orb file \"" + package.pathString() + "\"";
    const struct {
        const char* phase;
        rlim_t megabytes;
        bool opens = false;
    } limits[] = {
        {"unpacking", 50},           {"a worker starting", 160}, {"reading in runs", 215},
        {"reading on workers", 300}, {"reading the tasks", 400}, {"none: it opens", 1200, true},
    };
    for (const auto& limit : limits) {
        const LxFolder working = newWorkingFolder(limit.phase);
        const std::string outcome = child_process::run({}, [&] {
            if (!address_space::limitTo(address_space::inUseWithoutSpare() +
                                        (limit.megabytes << 20))) {
                return std::string("could not limit the address space");
            }
            const std::string opening = openingUnderMemoryLimit(package, working, memoryLine);
            return opening == "opened" ? std::string() : opening;
        });
        EXPECT_TRUE(outcome.empty() || (!limit.opens && outcome == "out of memory"))
            << limit.phase << ": " << outcome;
    }
#endif
}

// An entry a thousand folders deep is refused before anything is written: under the open files
// a desktop session allows, or far fewer, the opening fails as for any hostile name and leaves
// nothing in the temporary folder.
TEST(PackageOpeningTest, AnEntryAThousandFoldersDeepIsRefusedAndLeavesNothing) {
    std::string deep;
    for (int level = 0; level < 1'100; ++level) {
        deep += "d/";
    }
    const LxFile package =
        craftedPackage("deep.orb", {{"project.moc", kPhotoDocument}, {deep + "f.jpg", jpeg()}});
    const fs::path temporary = LxFolder::tmpFolder().url();
    for (const rlim_t openFiles : {1'024, 256}) {
        SCOPED_TRACE(openFiles);
        const LxFolder working = newWorkingFolder("work-" + std::to_string(openFiles));
        const std::string outcome = child_process::run({}, [&] {
            const struct rlimit limit = {openFiles, openFiles};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return std::string("could not limit the open files");
            }
            try {
                documents.load(package, working);
                return std::string("opened");
            } catch (const OrbinDocumentError& error) {
                return error.kind() == Kind::InvalidFileFormat
                           ? std::string()
                           : "failed as kind " + std::to_string(static_cast<int>(error.kind()));
            }
        });
        EXPECT_EQ(outcome, "");
        EXPECT_EQ(test_files::entriesIn(temporary), 0);
        EXPECT_EQ(test_files::entriesIn(working.url()), 0);
    }
}

// A document larger than a photo may be gets the document's bound under either of its names,
// however much it deflates: one that deflates as real plans do, and one whose text is blanks
// and deflates a thousandfold, which the working folder gets without the blanks between its
// tokens.
TEST(PackageOpeningTest, ADocumentLargerThanAPhotoOpensUnderEitherName) {
    const std::size_t size = OrbinDocumentManager::kMaximumImageSize + 1;
    const std::string plan = paddedDocument(size, 64);
    const std::string blanks = paddedDocument(size);
    const std::string start = R"({"Uid": "LARGE", "Note": ")";
    const std::string condensedBlanks = R"({"Uid":"LARGE","Note":")" + blanks.substr(start.size());
    const struct {
        const char* entry;
        const char* folder;
        const std::string& document;
        const std::string& copied;
    } cases[] = {{"project.moc", "bare", plan, plan},
                 {"./project.moc", "dotted", blanks, condensedBlanks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const LxFile package = craftedPackage("large.orb", {deflatedEntry(c.entry, c.document)});
        const LxFolder working = newWorkingFolder(c.folder);
        const LogCapture log;
        const std::shared_ptr<OrbProject> project = documents.load(package, working);
        EXPECT_EQ(project->uniqueId(), "LARGE");
        EXPECT_EQ(itemsBelow(working.url()), std::vector<std::string>{"project.moc"});
        EXPECT_TRUE(test_files::contentOf(working.file("project.moc").url()) == c.copied);
        EXPECT_EQ(loggedMessages(log), std::vector<std::string>{});
        EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    }
}

// A deflated entry of `document` with `blanks` line feeds and spaces after its first `at`
// bytes, made without ever holding them.
CraftedEntry blankPaddedEntry(const std::string& document, std::size_t at, std::size_t blanks) {
    std::string line(std::size_t{1} << 20, ' ');
    line.back() = '\n';
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string deflated;
    uLong crc = crc32(0, nullptr, 0);
    const auto feed = [&](std::string_view bytes, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()),
                    static_cast<uInt>(bytes.size()));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        char out[1 << 16];
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            deflated.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(std::string_view(document).substr(0, at), Z_NO_FLUSH);
    for (std::size_t done = 0; done < blanks; done += line.size()) {
        feed(std::string_view(line).substr(0, std::min(line.size(), blanks - done)), Z_NO_FLUSH);
    }
    feed(std::string_view(document).substr(at), Z_FINISH);
    deflateEnd(&stream);
    CraftedEntry entry{"project.moc", deflated, 8};
    entry.crc = static_cast<std::uint32_t>(crc);
    entry.uncompressedSize = static_cast<std::uint32_t>(document.size() + blanks);
    return entry;
}

// A document of blanks between its tokens, a thousand times what its package holds, opens
// as the plan it holds, and costs what its tokens cost, not what its blanks would: nothing
// near the size of the document is ever taken.
TEST(PackageOpeningTest, ADocumentOfBlanksCostsWhatItsTokensCost) {
    const std::size_t blanks = std::size_t{256} << 20;
    const std::string document = R"({"Uid": "BLANKS", "Name": "Plan of blanks"})";
    const LxFile package = craftedPackage(
        "blanks.orb", {blankPaddedEntry(document, document.find(R"("Name")"), blanks)});
    EXPECT_LT(std::filesystem::file_size(package.url()) * 1000, blanks);
    const LxFolder working = newWorkingFolder();
    const test_allocation::LargestAllocation largest;
    const std::shared_ptr<OrbProject> project = documents.load(package, working);
    EXPECT_EQ(project->uniqueId(), "BLANKS");
    EXPECT_EQ(project->name(), "Plan of blanks");
    EXPECT_LT(largest.bytes(), blanks / 4);
    EXPECT_EQ(test_files::contentOf(working.file("project.moc").url()),
              R"({"Uid":"BLANKS","Name":"Plan of blanks"})");
}

}  // namespace

namespace {

// A user's file may be named with a line feed, and an image id read from the package names a
// file too (in a failure's own text as well): each line names them escaped, and no line of its
// own is forged. The C1 control U+009B would start an escape sequence on a terminal.
TEST(PackageOpeningTest, ANameWithControlsIsWrittenEscapedInTheOpeningsLines) {
    const std::string forged =
        "\n[\xF0\x9F\x94\xB4 error] forged\xC2\x9B"
        "2J";
    const std::string escaped = "\\x0A[\xF0\x9F\x94\xB4 error] forged\\xC2\\x9B2J";
    const std::string package = test_files::sandbox().string() + "/plan" + escaped + ".orb";
    const std::string photo = "P" + forged;
    struct Case {
        const char* name;
        std::function<LxFile()> package;
        // The beginnings of the lines logged, in their order.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"missing package",
         [&] { return LxFile(test_files::sandbox() / ("plan" + forged + ".orb")); },
         {"error: .orb file loading failed as the file does not exist:" + package}},
        {"not an archive",
         [&] {
             return LxFile(test_files::put(test_files::sandbox() / ("plan" + forged + ".orb")));
         },
         {"error: Failed to unzip the .orb file \"" + package + "\": "}},
        {"document in a sub-folder",
         [&] {
             return craftedPackage("plan" + forged + ".orb", {{"sub/project.moc", "{}"}});
         },
         {"error: Failed to load project as there is no json file in teh zip file:" + package}},
        {"not JSON",
         [&] {
             return craftedPackage("plan" + forged + ".orb", {{"project.moc", "{not"}});
         },
         {"error: Failed to pharse project json file:" + package}},
        {"no Uid",
         [&] {
             return craftedPackage("plan" + forged + ".orb", {{"project.moc", "{}"}});
         },
         {"error: Failed to convert from json project object:" + package}},
        {"photo id shared by two members",
         [&] {
             return craftedPackage(
                 "plan.orb", {{"project.moc", R"({"Uid": "U", "Ples": [)"
                                              R"({"Id": 1, "Nm": "A", "Pt": "P\n[\ud83d\udd34 )"
                                              R"(error] forged\u009b2J"},)"
                                              R"({"Id": 2, "Nm": "B", "Pt": "P\n[\ud83d\udd34 )"
                                              R"(error] forged\u009b2J"}]})"},
                              // The entry is named in UTF-8 (flag bit 11), as the id is.
                              {photo + ".jpg", "photo", 0, 0x0800}});
         },
         {"error: Failed to copy photo of P" + escaped + " as "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LxFolder working = newWorkingFolder(std::string("work-") + c.name);
        const LxFile file = c.package();
        const LogCapture log;
        try {
            documents.load(file, working);
        } catch (const OrbinDocumentError&) {
        }
        const std::vector<std::string> lines = loggedMessages(log);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t index = 0; index < lines.size(); ++index) {
            EXPECT_TRUE(lines[index].starts_with(c.lines[index])) << lines[index];
            EXPECT_EQ(lines[index].find('\n'), std::string::npos) << lines[index];
        }
        std::filesystem::remove(file.url());
    }
}

// Control characters from a package reach the log escaped: a NUL in an image id must not end
// up raw on standard output, nor a line feed start a forged line.
TEST(PackageOpeningTest, TextFromThePackageIsEscapedInLogLines) {
    const LxFolder working = newWorkingFolder();
    const LxFile package = craftedPackage(
        "plan.orb",
        {{"project.moc",
          R"({"Uid": "U", "Ples": [{"Id": 1, "Nm": "A", "Pt": "a\u0000/\nb\u001b"}]})"}});
    const LogCapture log;
    documents.load(package, working);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].find(R"(photo [a\x00/\x0Ab\x1B] is left out)") != std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find('\0'), std::string::npos);
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\n'), 1);
}

}  // namespace
