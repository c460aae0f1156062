// Independent tools check the archives: Info-ZIP and python's zipfile must accept what we write,
// and what they write must unpack with ours.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "zip/LxZip.h"
#include "zip/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;

using test_files::put;
using zip_test::quoted;
using zip_test::run;

// Before each test the fixture builds a small tree: a short document at the top, a 70,000-byte
// file two folders down and an empty file. Archives made from it therefore hold a nested folder, a
// zero-length entry and a file of some size.
class LxZipPeerTest : public testing::Test {
protected:
    void SetUp() override {
        // Both photos and photos/team are made in one call, before any file is put into them.
        fs::create_directories(tree / "photos" / "team");
        put(tree / "project.moc", "{\"Uid\":7,\"Name\":\"Plan\"}");
        put(tree / "photos" / "team" / "12.jpg", std::string(70'000, 'j'));
        put(tree / "photos" / "empty.jpg", "");
    }

    // Members are initialised in declaration order, so sandbox is set before the three paths built
    // from it; moving it below them would build those paths from an empty path.
    const fs::path sandbox = test_files::sandbox();
    const fs::path tree = sandbox / "tree";
    const fs::path archive = sandbox / "peer.zip";
    const fs::path destination = sandbox / "unpacked";
};

// At every level, with a document large enough to span many deflate blocks; python reads each
// entry's bytes back as they were.
TEST_F(LxZipPeerTest, OurArchivesPassInfoZipAndPython) {
    std::string document = "{\"Tasks\": [";
    // The loop appends tasks until the text passes 3,000,000 bytes. The name number task * 7919 %
    // 100'003 keeps the text from being one short repeated pattern, so deflate has real work at
    // each level; for example, task 13 gives 102947 % 100003 = 2944.
    for (int task = 0; document.size() < 3'000'000; ++task) {
        document += "{\"Uid\": " + std::to_string(task) + ", \"Nm\": \"Task " +
                    std::to_string(task * 7919 % 100'003) + "\"}, ";
    }
    // The loop leaves a trailing ", ". Closing with an empty object keeps the document a
    // well-formed list.
    document += "{}]}";
    put(tree / "project.moc", document);
    for (const LxZipCompression compression :
         {LxZipCompression::NoCompression, LxZipCompression::BestSpeed,
          LxZipCompression::DefaultCompression, LxZipCompression::BestCompression}) {
        // Failures inside the loop are labelled with the compression level's raw value, so the
        // level that broke can be seen.
        SCOPED_TRACE(compression.rawValue());
        // The earlier level's archive is removed, so each round's checks see only the archive this
        // level wrote.
        fs::remove(archive);
        // The photos folder is passed as a whole; the extraction below expects its files under
        // photos/ and photos/team/.
        LxZip::zipFiles({tree / "project.moc", tree / "photos"}, archive,
                        {.compression = compression});

        // unzip -t checks every entry's CRC without writing anything. The exit code and the
        // summary line must both say the archive is sound.
        const zip_test::CommandResult infoZip = run("unzip -t " + quoted(archive));
        EXPECT_EQ(infoZip.exitCode, 0) << infoZip.output;
        EXPECT_NE(infoZip.output.find("No errors detected"), std::string::npos) << infoZip.output;

        // python reports a bad entry in its output but still exits with 0.
        const zip_test::CommandResult python =
            run(std::string(zip_test::kPython) + " -m zipfile -t " + quoted(archive));
        EXPECT_EQ(python.exitCode, 0) << python.output;
        // Only this exact output counts as a pass.
        EXPECT_EQ(python.output, "Done testing\n");

        // Python unpacks the archive into destination, and each file is then compared byte for
        // byte with what was packed.
        const zip_test::CommandResult extracted =
            run(std::string(zip_test::kPython) + " -m zipfile -e " + quoted(archive) + " " +
                quoted(destination));
        EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
        // EXPECT_TRUE on == is used here rather than EXPECT_EQ, so a failure does not print both 3
        // MB strings.
        EXPECT_TRUE(test_files::contentOf(destination / "project.moc") == document);
        EXPECT_EQ(test_files::contentOf(destination / "photos" / "team" / "12.jpg"),
                  std::string(70'000, 'j'));
        EXPECT_EQ(test_files::contentOf(destination / "photos" / "empty.jpg"), "");
        // destination is cleared so the next level's extraction starts from nothing.
        fs::remove_all(destination);
    }
}

// Info-ZIP builds the archive from the tree; our unzip must recreate every file and folder and
// apply the modes Info-ZIP stored.
TEST_F(LxZipPeerTest, InfoZipArchivesUnpackWithFoldersAndModes) {
    // These modes differ from what a umask of 022 would give new files and folders, so a match
    // shows they came from the archive.
    fs::permissions(tree / "project.moc", fs::perms(0640));
    fs::permissions(tree / "photos" / "team", fs::perms(0750));
    const zip_test::CommandResult zipped =
        run("cd " + quoted(sandbox) + " && zip -q -r peer.zip tree");
    ASSERT_EQ(zipped.exitCode, 0) << zipped.output;

    LxZip::unzipFile(archive, destination);

    // filesBelow gives each file's relative name with its content, so this one comparison checks
    // names and bytes together.
    EXPECT_EQ(zip_test::filesBelow(destination / "tree"), zip_test::filesBelow(tree));
    EXPECT_EQ(fs::status(destination / "tree" / "project.moc").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(destination / "tree" / "photos" / "team").permissions(), fs::perms(0750));
}

TEST_F(LxZipPeerTest, PythonArchivesUnpackStoredAndStreamed) {
    // Written to a pipe, python cannot seek back and puts each entry's sizes and CRC in a data
    // descriptor after its bytes.
    const std::string script =
        "import sys, zipfile\n"
        "method = zipfile.ZIP_STORED if sys.argv[1] == 'stored' else zipfile.ZIP_DEFLATED\n"
        "with zipfile.ZipFile(sys.stdout.buffer, 'w', method) as archive:\n"
        "    for name in sys.argv[2:]:\n"
        "        with open(name, 'rb') as source, archive.open(name, 'w') as entry:\n"
        "            entry.write(source.read())\n";
    // "stored" writes straight into a file, which python can seek in. "streamed" picks deflate,
    // because argv[1] is not 'stored', and goes through a pipe.
    for (const char* kind : {"stored", "streamed"}) {
        SCOPED_TRACE(kind);
        fs::remove_all(destination);
        // The script is passed inside double quotes. It holds only single quotes and no $ or
        // backquote, so the shell passes it unchanged.
        const std::string command = "cd " + quoted(tree) + " && " + zip_test::kPython + " -c \"" +
                                    script + "\" " + kind +
                                    " project.moc photos/team/12.jpg photos/empty.jpg";
        // Piping through cat is what makes python's stdout unseekable in the streamed case.
        const std::string redirect =
            std::string(kind) == "stored" ? " > " + quoted(archive) : " | cat > " + quoted(archive);
        const zip_test::CommandResult zipped = run(command + redirect);
        ASSERT_EQ(zipped.exitCode, 0) << zipped.output;

        // One unzip call must handle both layouts: sizes in the headers, and sizes in data
        // descriptors after the bytes.
        LxZip::unzipFile(archive, destination);

        // Python was given names relative to tree, so the unpacked files sit directly below
        // destination and compare with the tree as a whole.
        EXPECT_EQ(zip_test::filesBelow(destination), zip_test::filesBelow(tree));
    }
}

}  // namespace
