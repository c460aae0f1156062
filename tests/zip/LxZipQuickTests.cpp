// The accepted extensions and the quick operations, with HOME pointed at the test's sandbox so
// that "the user's Documents folder" is a scratch folder.
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FileTestHelpers.h"
#include "support/ScopedEnvironment.h"
#include "zip/LxZip.h"
#include "zip/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;

using test_files::put;

std::set<std::string> namesBelow(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.insert(item.path().lexically_relative(folder).string());
    }
    return names;
}

class LxZipQuickTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home);
        environment.set("HOME", home.string());
        environment.set("XDG_CONFIG_HOME", (home / ".config").string());
        fs::create_directories(sources);
        put(sources / "x.txt", "fresh");
        LxZip::zipFiles({sources / "x.txt"}, sandbox / "template.zip");
    }

    // An archive holding x.txt ("fresh") under the given file name.
    fs::path archiveNamed(const std::string& name) {
        const fs::path folder = sandbox / "archives";
        fs::create_directories(folder);
        fs::copy_file(sandbox / "template.zip", folder / name);
        return folder / name;
    }

    const fs::path sandbox = test_files::sandbox();
    const fs::path home = sandbox / "home";
    const fs::path documents = home / "Documents";
    const fs::path sources = sandbox / "sources";
    ScopedEnvironment environment;
};

TEST(LxZipExtensionsTest, AcceptsZipCbzAndTheExtensionsAddedAtRunTime) {
    EXPECT_TRUE(LxZip::isValidFileExtension("zip"));
    EXPECT_TRUE(LxZip::isValidFileExtension("cbz"));
    EXPECT_FALSE(LxZip::isValidFileExtension("ZIP"));
    EXPECT_FALSE(LxZip::isValidFileExtension(".zip"));
    EXPECT_FALSE(LxZip::isValidFileExtension("tar"));

    LxZip::addCustomFileExtension("tar");
    EXPECT_TRUE(LxZip::isValidFileExtension("tar"));
    EXPECT_FALSE(LxZip::isValidFileExtension("TAR"));
    LxZip::removeCustomFileExtension("tar");
    EXPECT_FALSE(LxZip::isValidFileExtension("tar"));

    LxZip::removeCustomFileExtension("zip");
    LxZip::removeCustomFileExtension("never added");
    EXPECT_TRUE(LxZip::isValidFileExtension("zip"));
}

TEST_F(LxZipQuickTest, UnpacksIntoTheDocumentsFolderNamedAfterTheArchive) {
    struct Case {
        const char* archive;
        const char* folder;
    };
    const Case cases[] = {
        {"Archive.zip", "Archive"},
        {"a.zip.b.zip", "a.b"},
        {"README", "README"},
        {"v1.2", "v1"},   // "2" is the extension
        {".zip", "zip"},  // a hidden name has no extension, so its dot goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::vector<double> progress;
        const fs::path folder =
            LxZip::quickUnzipFile(archiveNamed(c.archive),
                                  [&progress](double fraction) { progress.push_back(fraction); });
        EXPECT_EQ(fs::path(folder).lexically_normal(),
                  (documents / c.folder / "").lexically_normal());
        EXPECT_EQ(test_files::contentOf(documents / c.folder / "x.txt"), "fresh");
        EXPECT_EQ(progress.back(), 1.0);
    }
}

TEST_F(LxZipQuickTest, ReplacesFilesAlreadyUnpacked) {
    fs::create_directories(documents / "Archive");
    put(documents / "Archive" / "x.txt", "old");
    LxZip::quickUnzipFile(archiveNamed("Archive.zip"));
    EXPECT_EQ(test_files::contentOf(documents / "Archive" / "x.txt"), "fresh");
}

// "...zip" would name Documents/.. (the home folder) and "..zip" Documents itself; nothing may
// be unpacked over either.
TEST_F(LxZipQuickTest, RefusesNamesThatGiveNoFolderOfTheirOwn) {
    fs::create_directories(documents);
    put(home / "x.txt", "home's own");
    const std::set<std::string> before = namesBelow(home);
    for (const char* name : {"...zip", "..zip", "..."}) {
        SCOPED_TRACE(name);
        const fs::path archive = archiveNamed(name);
        try {
            LxZip::quickUnzipFile(archive);
            ADD_FAILURE() << "unpacked";
        } catch (const LxZipError& error) {
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
    }
    EXPECT_EQ(namesBelow(home), before);
    EXPECT_EQ(test_files::contentOf(home / "x.txt"), "home's own");
}

// What is already at the archive's folder name: a real folder is reused, anything else refused
// before a byte is written, the link and what it points to left as they were.
TEST_F(LxZipQuickTest, RefusesALinkOrAFileAtTheFolderName) {
    fs::create_directories(documents);
    const fs::path elsewhere = sandbox / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* trace;
        std::string name;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"a link to a folder outside", "Linked",
         [&](const fs::path& at) { fs::create_directory_symlink(elsewhere, at); }},
        {"a dangling link", "Dangling",
         [&](const fs::path& at) { fs::create_symlink(sandbox / "nowhere", at); }},
        {"a file", "Plain", [](const fs::path& at) { put(at, "a file"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        c.plant(documents / c.name);
        try {
            LxZip::quickUnzipFile(archiveNamed(c.name + ".zip"));
            ADD_FAILURE() << "unpacked";
        } catch (const LxZipError& error) {
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
        EXPECT_TRUE(fs::exists(fs::symlink_status(documents / c.name)));
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::exists(sandbox / "nowhere"));
    EXPECT_EQ(test_files::contentOf(documents / "Plain"), "a file");
}

// The system reads a path up to its first NUL: the archive would be unpacked into
// Documents/Archive, and Documents/backup replaced by a package.
TEST_F(LxZipQuickTest, PathsAndNamesHoldingANulAreRefusedBeforeAnythingIsMade) {
    const std::string nul(1, '\0');
    fs::create_directories(documents);
    put(documents / "backup", "the user's own");
    try {
        LxZip::quickUnzipFile(archiveNamed("Archive.zip").native() + nul + "x");
        ADD_FAILURE() << "unpacked";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::unzipFail());
    }
    try {
        LxZip::quickZipFiles({sources / "x.txt"}, "backup" + nul + "x");
        ADD_FAILURE() << "packed";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::zipFail());
    }
    EXPECT_EQ(namesBelow(documents), std::set<std::string>{"backup"});
    EXPECT_EQ(test_files::contentOf(documents / "backup"), "the user's own");
}

// Swaps two names again and again, each swap atomic, until it goes: what the unpacking finds at
// the name is a real folder one moment and a link to a folder outside Documents the next.
class NameSwapping {
public:
    NameSwapping(const fs::path& name, const fs::path& other)
        : thread_([this, name, other] {
              while (!stop_.load()) {
                  ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
              }
          }) {}
    ~NameSwapping() {
        stop_.store(true);
        thread_.join();
    }
    NameSwapping(const NameSwapping&) = delete;
    NameSwapping& operator=(const NameSwapping&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A link planted at the destination's name, or at a folder inside it, while an archive is
// unpacked there never has anything made outside Documents. The swapping runs beside a few
// hundred unpackings, enough to meet a moment between a look at a name and a use of it. The
// archive holds folders only: replacing files would cost a flush each on some file systems.
TEST_F(LxZipQuickTest, ALinkPlantedWhileUnpackingNeverLeadsOutside) {
    const fs::path elsewhere = sandbox / "elsewhere";
    std::vector<zip_test::CraftedEntry> folders;
    for (int index = 0; index < 4; ++index) {
        folders.push_back({.name = "Race/sub/" + std::to_string(index) + "/"});
    }
    const fs::path archive = zip_test::writeArchive(sandbox / "Race.zip", folders);

    struct Case {
        const char* trace;
        fs::path swapped;
    };
    const Case cases[] = {
        {"the destination's own name", documents / "Race"},
        {"a folder inside the destination", documents / "Race" / "Race" / "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        fs::remove_all(documents);
        fs::create_directories(c.swapped);
        fs::create_directories(elsewhere);
        // Beside it: a swap within one folder holds no lock of the whole file system.
        const fs::path link = c.swapped.parent_path() / ".link";
        fs::create_directory_symlink(elsewhere, link);
        int reachedOutside = 0;
        {
            const NameSwapping swapping(c.swapped, link);
            for (int attempt = 0; attempt < 1000; ++attempt) {
                try {
                    LxZip::quickUnzipFile(archive);
                } catch (const LxZipError& error) {
                    EXPECT_EQ(error, LxZipError::unzipFail());
                }
                if (!fs::is_empty(elsewhere)) {
                    ++reachedOutside;
                    fs::remove_all(elsewhere);
                    fs::create_directories(elsewhere);
                }
            }
        }
        EXPECT_EQ(reachedOutside, 0);
    }
}

TEST_F(LxZipQuickTest, EveryUnpackingFailureIsUnzipFail) {
    const fs::path notAnArchive = put(sandbox / "archives.txt.zip", "plain text");
    for (const fs::path& path : {sandbox / "missing.zip", notAnArchive}) {
        SCOPED_TRACE(path.string());
        try {
            LxZip::quickUnzipFile(path);
            ADD_FAILURE() << "unpacked";
        } catch (const LxZipError& error) {
            EXPECT_EQ(error, LxZipError::unzipFail());
        }
    }
}

// An entry thousands of folders deep would leave a tree in Documents that takes as many open
// folders to remove: it is refused before anything is made.
TEST_F(LxZipQuickTest, AnEntryThousandsOfFoldersDeepIsRefusedBeforeAnythingIsMade) {
    std::string deep;
    for (int level = 0; level < 4'000; ++level) {
        deep += "d/";
    }
    const fs::path archive =
        zip_test::writeArchive(sandbox / "Deep.zip", {{.name = "x.txt"}, {.name = deep + "x"}});
    fs::create_directories(documents);
    try {
        LxZip::quickUnzipFile(archive);
        ADD_FAILURE() << "unpacked";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::unzipFail());
    }
    EXPECT_TRUE(fs::is_empty(documents));
}

TEST_F(LxZipQuickTest, PacksIntoTheDocumentsFolderAndReplacesAnEarlierArchive) {
    ASSERT_FALSE(fs::exists(documents));
    std::vector<double> progress;
    const fs::path archive =
        LxZip::quickZipFiles({sources / "x.txt"}, "backup",
                             [&progress](double fraction) { progress.push_back(fraction); });
    EXPECT_EQ(archive, documents / "backup.zip");
    EXPECT_EQ(progress, (std::vector<double>{1.0, 1.0}));

    put(sources / "y.txt", "second");
    LxZip::quickZipFiles({sources / "y.txt"}, "backup");
    LxZip::unzipFile(archive, sandbox / "unpacked");
    EXPECT_EQ(zip_test::filesBelow(sandbox / "unpacked"), std::set<std::string>{"y.txt=second"});

    // Errors of the packing pass through, and the archive there stays.
    try {
        LxZip::quickZipFiles({sources / "missing.txt"}, "backup");
        ADD_FAILURE() << "packed";
    } catch (const LxZipError& error) {
        EXPECT_EQ(error, LxZipError::zipFail());
    }
    EXPECT_TRUE(fs::exists(archive));
}

}  // namespace
