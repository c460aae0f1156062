/*
 * Tests of how the combine engine assembles one project from accepted sources: how team members of
 * several sources merge, which photos and tile covers are copied, which header fields come from
 * the first source or the output profile, how the calendar is built, and what package is made or
 * logged. Each test builds sources with teamProject, hands them to accept, runs
 * combined(Layout::direct) or engine->combine(), then checks the result, the packed copies
 * FakeDocuments keeps and the lines LogCapture caught. isUuidText checks generated ids and file
 * names, and photoPath rebuilds where a source's photo lies so warnings can be matched exactly.
 */
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Manager/ProjectWorkingFolder.h"
#include "app/manager/CombineFixture.h"
#include "support/FileTestHelpers.h"
#include "support/LogCapture.h"

namespace {

using projecttest::local;
using WorkingFolder = OrbinDocumentManager::ProjectWorkingFolder;

// An upper-case UUID text: 8-4-4-4-12 hexadecimal digits.
bool isUuidText(std::string_view text) {
    // Thirty-two digits and four hyphens make 36 characters, so any other length fails before the
    // loop.
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Hyphens at 8, 13, 18 and 23 split the digits into groups of 8, 4, 4, 4 and 12.
        const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
        const char c = text[index];
        // Lower-case a to f count as not hex, so only upper-case text passes.
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        // At a hyphen position anything but '-' fails; at any other position a non-hex character
        // fails.
        if (hyphen ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

class CombinedProjectTest : public CombineFixture {
protected:
    // A team member as a source gives it: no photo or email unless set, and a cost rate of 1.0.
    struct Person {
        std::string name;
        std::optional<std::string> photo = std::nullopt;
        std::optional<std::string> email = std::nullopt;
        float costRate = 1.0f;
    };

    // A source with one task and the given team.
    std::shared_ptr<OrbProject> teamProject(const std::string& name,
                                            const std::vector<Person>& people) {
        // Members are added in the order given, then one task named after the source, so named can
        // find it by "<name> task".
        auto made = project(name);
        for (const Person& person : people) {
            made->team()->add(person.name, person.photo, person.email, person.costRate);
        }
        task(*made, made->root(), 1, name + " task");
        return made;
    }

    // The photo's path in the working folder a source package opens into, under the temporary
    // folder as "source-" plus the package name; warnings quote this path.
    static std::string photoPath(const std::string& package, const std::string& id) {
        return WorkingFolder(LxFolder::tmpFolder().child("source-" + package, false))
            .photoFile(id)
            .pathString();
    }
};

TEST_F(CombinedProjectTest, TheTeamTakesTheLastPhotoTheFirstMailAndTheFirstRealRate) {
    // Names match ignoring case and surrounding spaces, so " ann" joins Ann and "BOB" joins Bob,
    // while Eve and Fay stay apart.
    accept(teamProject("Alpha", {{"Ann", "pA", "  ", 0.001f},
                                 {"Bob", std::nullopt, std::nullopt, 0.0f},
                                 {"Eve", "same", std::nullopt, 3.0f}}));
    accept(teamProject("Beta", {{" ann", "pB", "ann@b.example", 0.5f},
                                {"BOB", " ", std::nullopt, 0.001f},
                                {"Fay", "same", "fay@b.example", 4.0f}}));
    const LogCapture log;

    const auto result = combined(Layout::direct);

    struct Expected {
        std::int64_t id;
        std::string name;
        std::optional<std::string> photo;
        std::optional<std::string> email;
        float costRate;
    };
    // Ann takes Beta's "pB" as the later photo and Beta's mail since "  " is blank; 0.001 is
    // passed over for 0.5. Bob's " " photo counts as none, and with 0.0 and 0.001 he falls back to
    // 1.0.
    const std::vector<Expected> expected = {
        {1, "Ann", "pB", "ann@b.example", 0.5f},
        {2, "Bob", std::nullopt, std::nullopt, 1.0f},
        {3, "Eve", "same", std::nullopt, 3.0f},
        {4, "Fay", "same", "fay@b.example", 4.0f},
    };
    const auto members = result->team()->members();
    ASSERT_EQ(members.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].name);
        EXPECT_EQ(members[index]->id(), expected[index].id);
        EXPECT_EQ(members[index]->name(), expected[index].name);
        EXPECT_EQ(members[index]->photoid(), expected[index].photo);
        EXPECT_EQ(members[index]->email(), expected[index].email);
        EXPECT_EQ(members[index]->costRate(), expected[index].costRate);
    }
    // Four combined members take ids 1 to 4, so the next id handed out is 5.
    EXPECT_EQ(result->team()->idseed(), 5);

    // Ann's photo comes from the later source; Fay's "same" finds Eve's copy in place.
    const WorkingFolder folder(documents->packedFolders().back());
    EXPECT_EQ(folder.photoFile("pB").read(), FakeDocuments::photoBytes("/drops/1.orb", "pB"));
    // Ann's earlier photo "pA" is not copied once the later source replaces it.
    EXPECT_FALSE(folder.photoFile("pA").exists());
    // Eve and Fay both name "same": Alpha's copy lands first, so Beta's copy fails and the file
    // keeps Alpha's bytes.
    EXPECT_EQ(folder.photoFile("same").read(), FakeDocuments::photoBytes("/drops/0.orb", "same"));
    // That failed copy is the one line logged: a warning with Beta's photo path.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().starts_with("[🔔 warning] Failed to copy photo at " +
                                                photoPath("1.orb", "same") + " \t{ "));
    // The log line carries the call context, which names combine().
    EXPECT_NE(log.lines().front().find(".(combine())."), std::string::npos);
}

// A photo id from a document may hold a NUL, which names no file: the photo is not copied and
// only warned about, and the combine goes on.
TEST_F(CombinedProjectTest, APhotoIdThatNamesNoFileIsOnlyWarnedAbout) {
    // The length constructor keeps the embedded NUL; the literal alone would end the string at
    // "a".
    const std::string photo("a\0b", 3);
    accept(teamProject("Alpha", {{"Ann", photo}}));
    const LogCapture log;

    const auto result = combined(Layout::direct);

    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->team()->members().size(), 1u);
    // The member keeps the id unchanged even though no photo file could be made for it.
    EXPECT_EQ(result->team()->members().front()->photoid(), photo);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("Failed to copy photo at "), std::string::npos);
    // The log shows the NUL escaped as \x00 rather than cutting the line.
    EXPECT_NE(log.lines().front().find("a\\x00b"), std::string::npos) << log.lines().front();
}

TEST_F(CombinedProjectTest, MergedMembersOfEverySourceMapToOneCombinedMember) {
    auto alpha = teamProject("Alpha", {{"Ann"}, {"Bob"}});
    // Bob, the second member, is assigned to Alpha's task; Beta's "bob " is assigned to Beta's
    // task.
    alpha->findTask(1)->resources().addOrUpdateResource(alpha->team()->get(2), 100);
    auto beta = teamProject("Beta", {{"Cy"}, {"bob "}});
    beta->findTask(1)->resources().addOrUpdateResource(beta->team()->get(2), 30);
    accept(alpha);
    accept(beta);

    const auto result = combined(Layout::direct);

    // "bob " merges with Bob, so both assignments point at the same combined member, id 2.
    EXPECT_EQ(named(*result, "Alpha task")->resources().assignments().front()->member(),
              result->team()->get(2));
    EXPECT_EQ(named(*result, "Beta task")->resources().assignments().front()->member(),
              result->team()->get(2));
}

TEST_F(CombinedProjectTest, TheHeaderComesFromTheFirstSourceAndTheProfile) {
    auto alpha = teamProject("Alpha", {});
    alpha->setColorIndex(3);
    alpha->setImageId("tile");
    alpha->setNotes("old notes");
    alpha->setTimespaceScale(2.5f);
    alpha->setTimespaceOrginalTime(local(2024, 1, 1));
    alpha->setScreenOffsetY(12.0f);
    alpha->setCurrency("NOK");
    alpha->setDisplayCurrencyAtBegin(true);
    alpha->setDailyWorkingHours(7.5f);
    alpha->setDefaultCostRate(4.0f);
    alpha->setOnlyWorkingDayTaskSchedule(true);
    alpha->setTaskLinkType(OrbTaskLinkType::linkingList);
    alpha->setPdfAuthorName("Author");
    auto beta = teamProject("Beta", {});
    beta->setColorIndex(9);
    beta->setImageId("other");
    accept(alpha);
    accept(beta);
    // An empty profile name gives the result an empty name.
    engine->output()->setProjectName("");

    const auto result = combined(Layout::direct);

    // A fresh uid and version are made rather than taken from Alpha.
    EXPECT_TRUE(isUuidText(result->uid()));
    EXPECT_NE(result->version(), alpha->version());
    EXPECT_EQ(result->name(), "");
    EXPECT_EQ(result->colorIndex(), 3);
    EXPECT_EQ(result->imageId(), "tile");
    // Notes, the PDF author and the user-set link flag are not carried over from the source.
    EXPECT_EQ(result->notes(), "");
    EXPECT_EQ(result->timespaceScale(), 2.5f);
    EXPECT_EQ(result->timespaceOrginalTime(), local(2024, 1, 1));
    EXPECT_EQ(result->screenOffsetY(), 12.0f);
    EXPECT_EQ(result->currency(), "NOK");
    EXPECT_TRUE(result->displayCurrencyAtBegin());
    EXPECT_EQ(result->dailyWorkingHours(), 7.5f);
    EXPECT_EQ(result->defaultCostRate(), 4.0f);
    EXPECT_TRUE(result->onlyWorkingDayTaskSchedule());
    EXPECT_EQ(result->taskLinkType(), OrbTaskLinkType::linkingList);
    EXPECT_FALSE(result->pdfAuthorName());
    EXPECT_FALSE(result->userHasSetLinkType());
    // The first source's tile cover goes with its id; the second's stays behind.
    const WorkingFolder packed(documents->packedFolders().back());
    EXPECT_EQ(test_files::contentOf(packed.tileCoverImageFile("tile").url()),
              FakeDocuments::photoBytes("/drops/0.orb", "tile"));
    EXPECT_FALSE(packed.tileCoverImageFile("other").exists());
    // The packed folder holds exactly three entries, with no cover for Beta's "other".
    EXPECT_EQ(test_files::entriesIn(packed.root().url()), 3);

    // Settings the project would not hold are stored as its setters clamp them.
    auto profile = *engine->output()->profile();
    // Out-of-range values: a negative charge rate and a 30-hour day.
    profile.defaultChargeRate = -2.0f;
    profile.dailyWorkingHours = 30.0f;
    engine->output()->setProfile(profile);
    const auto clamped = combined(Layout::direct);
    // -2.0 comes back as 1.0 and 30 hours as 8.0.
    EXPECT_EQ(clamped->defaultCostRate(), 1.0f);
    EXPECT_EQ(clamped->dailyWorkingHours(), 8.0f);
}

TEST_F(CombinedProjectTest, TheCalendarSpansTheProfileWithItsExceptionDays) {
    accept(teamProject("Alpha", {}));
    auto profile = *engine->output()->profile();
    profile.start = local(2024, 5, 6);
    profile.finish = local(2024, 6, 10);
    // Outside the document range, and a second day on the same day: both left out.
    profile.calendarExceptions = {local(2024, 5, 8), local(2024, 6, 3, 9), local(1800, 1, 1),
                                  local(2024, 5, 8, 10)};
    engine->output()->setProfile(profile);

    const auto result = combined(Layout::direct);

    // Of the four exceptions, the one in 1800 is outside the range and the 10 o'clock one falls on
    // an existing day, so two remain.
    EXPECT_EQ(result->calendar()->exceptions(),
              (std::vector<platform::Date>{local(2024, 5, 8), local(2024, 6, 3, 9)}));
    // The calendar may run wider than the profile but must cover 6 May to 10 June.
    EXPECT_LE(result->calendar()->start(), local(2024, 5, 6));
    EXPECT_GE(result->calendar()->end(), local(2024, 6, 10));
}

TEST_F(CombinedProjectTest, NothingIsMadeOrLoggedWithoutAProfileOrASource) {
    const LogCapture log;
    // With no profile and no source, combine gives nothing.
    EXPECT_FALSE(engine->combine());

    // A profile refreshed from a project that was never accepted still leaves no source, so
    // combine still gives nothing.
    engine->output()->refreshOutputProfile(CombineSource::Project{
        0, "/drops/a.orb", teamProject("Alpha", {}), LxFolder("/nowhere", false)});
    EXPECT_FALSE(engine->combine());

    // Neither failed combine logs, writes into the sandbox or saves a project.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(test_files::entriesIn(test_files::sandbox()), 0);
    EXPECT_TRUE(documents->saved().empty());
}

// The working folder is only where the package is made: it goes once the package is packed.
TEST_F(CombinedProjectTest, TheResultIsANewPackageAndItsWorkingFolderGoes) {
    accept(teamProject("Alpha", {{"Ann"}}));
    const auto before = test_files::entriesIn(LxFolder::tmpFolder().url());

    const std::optional<LxFile> package = engine->combine();

    ASSERT_TRUE(package);
    EXPECT_EQ(package->fileExtension(), "orb");
    // The package is named by a new upper-case UUID with the "orb" extension.
    EXPECT_TRUE(isUuidText(package->fileNameWithoutExtension()));
    EXPECT_EQ(package->url().parent_path(), LxFolder::tmpFolder().url().parent_path());
    // With no name set in the output, the package holds the name "Combined Project".
    EXPECT_EQ(FakeDocuments::packagedName(package->url()), "Combined Project");
    const LxFolder working = documents->savedFolders().back();
    EXPECT_EQ(working.url().parent_path().parent_path(), LxFolder::tmpFolder().url().parent_path());
    EXPECT_TRUE(WorkingFolder(documents->packedFolders().back()).photoFolder().exists());
    // The working folder is gone once packed, yet the temporary folder gains exactly one entry.
    EXPECT_FALSE(working.exists());
    EXPECT_EQ(test_files::entriesIn(LxFolder::tmpFolder().url()), before + 1);
}

TEST_F(CombinedProjectTest, AFailedSaveGivesNoPackageAndOneErrorLine) {
    accept(teamProject("Alpha", {}));
    // failSaving makes saveProject throw "Saving failed", so combine gives no package and logs
    // that text as one error.
    documents->failSaving();
    const LogCapture log;

    EXPECT_FALSE(engine->combine());

    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines().front().starts_with(
        "[🔴 error] Failed to save to orb file: Saving failed \t{ "));
    EXPECT_NE(log.lines().front().find(".(combine())."), std::string::npos);
}

}  // namespace
