#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Json/JsonProjectData.h"
#include "LxOrbinDocument/Json/JsonTask.h"
#include "LxOrbinDocument/Manager/OrbinDocumentManager.h"
#include "LxOrbinDocument/Manager/PackageTestSupport.h"
#include "LxOrbinDocument/Mapper/DataMapService.h"
#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "platform/json/BlankDropping.h"
#include "utility/LxTreeNode.h"

namespace {

namespace fs = std::filesystem;
using namespace package_test;

const OrbinDocumentManager documents;

std::string bytesIn(const LxFolder& folder, const std::string& path) {
    return test_files::contentOf(folder.url() / path);
}

// The rich package was written by python's zipfile (stored and deflated entries, a folder
// entry, a junk entry, images in no particular order) with a document in another writer's style.
// Opened, saved, packed by us and opened again, it gives the same document and the same images.
TEST(PackageRoundTripTest, TheRichPackageComesBackTheSame) {
    const LxFolder first = newWorkingFolder("first");
    const LogCapture log;
    const auto opened = documents.load(LxFile(fixture("rich.orb")), first);
    EXPECT_EQ(itemsBelow(first.url()),
              (std::vector<std::string>{"BAN.jpg", "Photo/", "Photo/PA.jpg", "Photo/PB.jpg",
                                        "TILE.jpg", "project.moc"}));
    EXPECT_TRUE(isJpeg(bytesIn(first, "Photo/PB.jpg")));
    EXPECT_TRUE(isJpeg(bytesIn(first, "BAN.jpg")));
    EXPECT_EQ(opened->name(), "Rich / Package");
    EXPECT_EQ(opened->team()->members().size(), 3U);  // the record without "Nm" is no member
    EXPECT_NE(opened->findTask(9007199254740993), nullptr);

    documents.saveProject(*opened, first);
    const LxFile package(test_files::sandbox() / "again.orb");
    documents.orbFile(*opened, first, package);
    EXPECT_EQ(entryNames(package.url()),
              (std::vector<std::string>{"project.moc", "PA.jpg", "PB.jpg", "TILE.jpg", "BAN.jpg"}));

    const LxFolder second = newWorkingFolder("second");
    const auto reopened = documents.load(package, second);
    const std::optional<std::string> text = documents.jsonString(*opened, true);
    ASSERT_TRUE(text);
    EXPECT_EQ(documents.jsonString(*reopened, true), text);
    EXPECT_EQ(bytesIn(second, "project.moc"), *text);
    for (const char* image : {"Photo/PA.jpg", "Photo/PB.jpg", "TILE.jpg", "BAN.jpg"}) {
        SCOPED_TRACE(image);
        EXPECT_EQ(bytesIn(second, image), bytesIn(first, image));
    }
    EXPECT_EQ(bytesIn(first, "Photo/PA.jpg"), bytesOfEntry(fixture("rich.orb"), "PA.jpg"));
    // The link from the second sub-project into the first is dropped on the first opening.
    EXPECT_EQ(
        loggedMessages(log),
        std::vector<std::string>{"debug: Invalid link - cross project link between task 7 and 3"});
}

// Saving writes the text of the project's whole record tree, byte for byte, over the document
// the opening left (whose size is the room taken for the new text).
TEST(PackageRoundTripTest, TheSavedDocumentIsTheTextOfTheProjectsRecordTree) {
    const LxFolder working = newWorkingFolder();
    const auto opened = documents.load(LxFile(fixture("rich.orb")), working);
    documents.saveProject(*opened, working);

    JsonProjectData document;
    document._data = DataMapService::map(*opened);
    const std::optional<std::string> text = document.jsonString();
    ASSERT_TRUE(text);
    EXPECT_EQ(bytesIn(working, "project.moc"), *text);
}

// A plan whose tasks form one chain, the deepest `levels` below the root.
std::string chainDocument(std::size_t levels) {
    std::string text = R"({"Uid": "CHAIN", "Root": )";
    for (std::size_t level = 0; level <= levels; ++level) {
        text += R"({"Uid": )" + std::to_string(level) +
                R"(, "Start": "2024-01-08T00:00:00", "Finish": "2024-01-09T00:00:00")";
        text += level < levels ? R"(, "Childs": [)" : "}";
    }
    for (std::size_t level = 0; level < levels; ++level) {
        text += "]}";
    }
    return text + "}";
}

// A plan as deep as a document may be opens, saves and opens again; one a level deeper, whose
// text nests no deeper than the JSON layer allows but which could not be saved (every task
// writes its "Cost"), is refused as it opens and leaves nothing behind.
TEST(PackageRoundTripTest, APlanAsDeepAsADocumentMayBeSavesAndOneDeeperDoesNotOpen) {
    const LxFolder first = newWorkingFolder("first");
    const LxFile deepest =
        craftedPackage("deepest.orb", {{"project.moc", chainDocument(kMaximumTaskLevel)}});
    const auto opened = documents.load(deepest, first);
    EXPECT_EQ(lx::treeHeight(opened->root()), static_cast<std::int64_t>(kMaximumTaskLevel));
    documents.saveProject(*opened, first);
    const LxFile package(test_files::sandbox() / "again.orb");
    documents.orbFile(*opened, first, package);
    const LxFolder second = newWorkingFolder("second");
    const auto reopened = documents.load(package, second);
    EXPECT_EQ(lx::treeHeight(reopened->root()), static_cast<std::int64_t>(kMaximumTaskLevel));
    EXPECT_EQ(documents.jsonString(*reopened, true), documents.jsonString(*opened, true));

    const LxFolder third = newWorkingFolder("third");
    const LxFile tooDeep =
        craftedPackage("too-deep.orb", {{"project.moc", chainDocument(kMaximumTaskLevel + 1)}});
    const LogCapture log;
    try {
        documents.load(tooDeep, third);
        ADD_FAILURE() << "opened";
    } catch (const OrbinDocumentError& error) {
        EXPECT_EQ(error.kind(), OrbinDocumentError::Kind::InvalidJson);
    }
    EXPECT_EQ(loggedMessages(log),
              std::vector<std::string>{"error: Failed to pharse project json file:" +
                                       tooDeep.pathString()});
    EXPECT_EQ(itemsBelow(third.url()), std::vector<std::string>{});
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
}

// A compact plan whose `leaves` tasks sit `level` levels below the root, under one chain of
// tasks, each leaf with a name, dates and a note as a real task has: some 2 MB for 8,300 leaves.
std::string planWithLeavesAt(std::size_t level, std::size_t leaves) {
    std::string text = R"({"Uid":"DEEP","Name":"Deep","Root":)";
    std::size_t uid = 0;
    for (std::size_t depth = 0; depth < level; ++depth) {
        text += R"({"Uid":)" + std::to_string(uid++) + R"(,"Childs":[)";
    }
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
        text += (leaf == 0 ? "" : ",") + std::string(R"({"Uid":)") + std::to_string(uid++) +
                R"(,"Name":"Leaf )" + std::to_string(leaf) +
                R"(","Start":"2024-01-08T00:00:00","Finish":"2024-01-09T00:00:00","Comp":50,)"
                R"("Note":"A leaf as a large plan has thousands of, each with its own name, its )"
                R"(dates, how far it is done and a note of about a hundred letters."})";
    }
    for (std::size_t depth = 0; depth < level; ++depth) {
        text += "]}";
    }
    return text + "}";
}

// Whatever the depth of its tasks and however large, a plan the tool saves and packs opens
// again as the same plan: indented lines deflate far more than what they hold, the deepest
// ones above all, and the package is read by what it holds.
TEST(PackageRoundTripTest, EveryPackageSavedOpensAgainWhateverItsDepthAndSize) {
    const struct {
        std::size_t level;
        std::size_t leaves;
    } plans[] = {{3, 10}, {3, 8'300}, {150, 10}, {150, 8'300}, {254, 10}, {254, 8'300}};
    for (const auto& plan : plans) {
        const std::string name = std::to_string(plan.leaves) + "@" + std::to_string(plan.level);
        SCOPED_TRACE(name);
        const std::string document = planWithLeavesAt(plan.level, plan.leaves);
        const LxFile compact =
            craftedPackage("compact-" + name + ".orb", {deflatedEntry("project.moc", document)});
        const LxFolder first = newWorkingFolder("first-" + name);
        const auto opened = documents.load(compact, first);
        documents.saveProject(*opened, first);
        // However deep its tasks, the saved text is a few times what its tokens take.
        std::string saved = bytesIn(first, "project.moc");
        const std::size_t savedSize = saved.size();
        saved.resize(platform::json::BlankDropping().condense(saved));
        EXPECT_LT(savedSize, 5 * saved.size());
        const LxFile package(test_files::sandbox() / ("saved-" + name + ".orb"));
        documents.orbFile(*opened, first, package);

        const auto reopened = documents.load(package, newWorkingFolder("second-" + name));
        EXPECT_EQ(lx::treeHeight(reopened->root()), static_cast<std::int64_t>(plan.level));
        EXPECT_EQ(documents.jsonString(*reopened, true), documents.jsonString(*opened, true));
    }
}

TEST(PackageRoundTripTest, TheMinimalPackageGetsDefaultsAndWritesThem) {
    const LxFolder working = newWorkingFolder();
    const auto project = documents.load(LxFile(fixture("minimal.orb")), working);
    EXPECT_EQ(itemsBelow(working.url()), std::vector<std::string>{"project.moc"});
    EXPECT_EQ(project->uniqueId(), "MIN-1");
    EXPECT_EQ(project->name(), "project");
    ASSERT_NE(project->root(), nullptr);
    EXPECT_EQ(project->findTask(project->root()->id()), project->root());

    documents.saveProject(*project, working);
    const std::string text = bytesIn(working, "project.moc");
    for (const char* key : {"\"Uid\" : \"MIN-1\"", "\"Ples\" : [", "\"Root\" : {"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    const LxFile package(test_files::sandbox() / "again.orb");
    documents.orbFile(*project, working, package);
    const auto reopened = documents.load(package, newWorkingFolder("again"));
    EXPECT_EQ(documents.jsonString(*reopened, true), text);
}

}  // namespace
