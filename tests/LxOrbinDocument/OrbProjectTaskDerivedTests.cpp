/*
 * Tests how project tasks derive group values (dates, completion, work completion, work and costs)
 * from their leaves, and how a leaf's work, days and planned completion follow from its own
 * settings. A fixture gives each test a fresh project with a calendar built from monday(), and
 * helpers add leaves, weekend leaves, milestones and groups with ids taken from nextId. Group
 * values are cached, so several tests edit leaves and check that a group shows the change only
 * after a refresh. Most tests are tables run under SCOPED_TRACE, so a failure names its row. The
 * last test checks that refreshing from one shared OrbLeafFigures gives, bit for bit, what walking
 * each subtree gives.
 */
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Task/OrbLeafFigures.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "LxOrbinDocument/ProjectTestSupport.h"
#include "platform/foundation/DateContext.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/LxTreeNode.h"

namespace {

using namespace projecttest;
using platform::Date;

// What the file format does after reading a project: dates leaf to root, then the rest, from
// the leaf figures of the tree when given.
void refreshLeafToRoot(const TaskPtr& top, OrbLeafFigures* figures = nullptr) {
    // First pass: dates for every task, leaves before their groups, so each group's span is built
    // from children already refreshed; the figures pass below starts only after this whole pass
    // ends.
    lx::treeNavigateFromLeaf(top, [](const TaskPtr& task) {
        task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::dates());
    });
    // Second pass in the same order, for completion, work and costs; with figures given, every
    // group reads from that one shared OrbLeafFigures, otherwise each walks its own subtree, and
    // the last test requires both to agree.
    lx::treeNavigateFromLeaf(top, [figures](const TaskPtr& task) {
        if (figures != nullptr) {
            task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures(), *figures);
        } else {
            task->refreshCalculatablePropertiesOfTaskGroup(OrbTaskGroupValues::figures());
        }
    });
}

// Each test gets a fresh project whose calendar is created from monday(); the helpers hang new
// tasks under a given parent.
class DerivedValuesTest : public testing::Test {
protected:
    DerivedValuesTest() {
        project->initializeCalendar(OrbProjectCalendar::create(monday(), monday(), ""));
    }

    // A leaf of `workingDays` working days from Monday 2024-05-06 (weekends off), at `percent`.
    TaskPtr leaf(const TaskPtr& parent, std::int64_t workingDays, std::int64_t percent) {
        // The finish comes from the project calendar, so weekends in the span are skipped and the
        // leaf weighs exactly workingDays in its group's completion.
        const Date finish =
            project->calendar()->getFinishDateFromStartDateByWorkingDays(monday(), workingDays);
        const auto task = project->createChild(parent, nextId++, monday(), finish);
        task->setCompletedPercentage(percent);
        return task;
    }

    // A leaf without a working day: Saturday to Sunday.
    TaskPtr weekendLeaf(const TaskPtr& parent, std::int64_t percent) {
        // Starts on 2024-05-11, a Saturday, so it has no working day and no weight in completion;
        // this is how tests reach the no-working-day cases.
        const auto task = addTask(*project, parent, nextId++, local(2024, 5, 11), 1);
        task->setCompletedPercentage(percent);
        return task;
    }

    // A milestone has no work, days or duration, but still counts as open or done when a group
    // rounds its completion.
    TaskPtr milestone(const TaskPtr& parent, std::int64_t percent) {
        const auto task = addTask(*project, parent, nextId++, monday(), 1);
        task->setTaskType(OrbProjectTaskType::milestone);
        task->setCompletedPercentage(percent);
        return task;
    }

    // A one-day task under the root that becomes a group once helpers add leaves under it.
    TaskPtr group() { return addTask(*project, project->root(), nextId++, monday(), 1); }

    // Built by makeProject for each test; every task and team member the helpers make belongs to
    // it.
    const std::shared_ptr<OrbProject> project = makeProject();
    // Helpers post-increment this, so tasks made through them within one test never share an id.
    std::int64_t nextId = 1;
};

// root
//   G: A (3 days, 100 %), H: B (1 day, 0 %), M (milestone)
//   C (4 days, 50 %)
TEST_F(DerivedValuesTest, ThreeLevelTreeDerivesItsGroupsLeafToRoot) {
    // The last argument, 40, is the rate behind the expected labour costs: B's 4 hours at 50 %
    // workload cost 4 × 40 = 160.
    const auto kato = project->team()->add("Kato", std::nullopt, std::nullopt, 40.0f);
    const auto root = project->root();
    const auto g = addTask(*project, root, 1, monday(), 1);
    const auto a = addTask(*project, g, 2, monday(), 3);
    const auto h = addTask(*project, g, 3, monday(), 1);
    const auto b = addTask(*project, h, 4, local(2024, 5, 9), 1);
    // M spans 14 days from Monday, so H's finish reaches 2024-05-20, but as a milestone it adds no
    // work, which leaves H's hours and cost to B alone.
    const auto m = addTask(*project, h, 5, monday(), 14);
    const auto c = addTask(*project, root, 6, local(2024, 5, 13), 4);
    a->setCompletedPercentage(100);
    a->setWorkCompletedPercentage(100);
    a->setWork(OrbTaskWork::fixDailyWork(2.0f));
    a->setLaborCost(OrbTaskLaborCost::fix(10.0f));
    a->setMaterialsCost(5.0f);
    b->setWorkCompletedPercentage(50);
    b->resources().addOrUpdateResource(kato, 50);
    m->setTaskType(OrbProjectTaskType::milestone);
    c->setCompletedPercentage(50);
    c->setWork(OrbTaskWork::fixAmount(10.0f));
    c->setMaterialsCost(2.5f);

    // Expected values of one task after a refresh; total cost is expected to be labour plus
    // materials.
    struct Shown {
        TaskPtr task;
        Date start;
        Date finish;
        std::int64_t completion;
        std::int64_t workCompletion;
        float work;
        float laborCost;
        float materialsCost;
    };
    // Rows act on the same tree in order, so each edit builds on the ones before it.
    struct Row {
        const char* what;
        std::function<void()> edit;
        std::vector<Shown> shown;
    };
    const Date may = monday();
    // As built, root completion weighs working days: A 3 at 100, B 1 at 0, C 4 at 50 gives 500/8 =
    // 62.5, shown as 62; work completion weighs hours: A 6 at 100, B 4 at 50, C 10 at 0 gives 8/20
    // = 40.
    const Row rows[] = {
        {"as built",
         [] {},
         {
             {h, local(2024, 5, 9), local(2024, 5, 20), 0, 50, 4.0f, 160.0f, 0.0f},
             {g, may, local(2024, 5, 20), 75, 80, 10.0f, 170.0f, 5.0f},
             {root, may, local(2024, 5, 20), 62, 40, 20.0f, 180.0f, 7.5f},
         }},
        {"leaves finished and moved",
         [&] {
             // With B done, root completion becomes (300 + 100 + 200)/8 = 75, and C's fixed labour
             // cost of 1 replaces its automatic 10, giving 170 + 1 = 171.
             b->setCompletedPercentage(100);
             m->setCompletedPercentage(100);
             c->setStart(local(2024, 5, 20));
             c->setFinish(local(2024, 5, 24));
             c->setLaborCost(OrbTaskLaborCost::fix(1.0f));
         },
         {
             {h, local(2024, 5, 9), local(2024, 5, 20), 100, 50, 4.0f, 160.0f, 0.0f},
             {g, may, local(2024, 5, 20), 100, 80, 10.0f, 170.0f, 5.0f},
             {root, may, local(2024, 5, 24), 75, 40, 20.0f, 171.0f, 7.5f},
         }},
        {"a leaf leaves the tree",
         [&] { project->removeChild(h, b); },
         {
             {h, local(2024, 5, 19), local(2024, 5, 20), 100, 0, 0.0f, 0.0f, 0.0f},
             {g, may, local(2024, 5, 20), 100, 99, 6.0f, 10.0f, 5.0f},
             {root, may, local(2024, 5, 24), 71, 37, 16.0f, 11.0f, 7.5f},
         }},
    };
    // In the last row H keeps only the milestone, so its work completion falls to 0 and G's to 99,
    // as an open zero-work leaf holds a group below 100; root completion becomes A 3 at 100 and C
    // 4 at 50, 500/7 ≈ 71.4, shown as 71.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken before the edit, so the checks below prove the edit alone leaves the root's finish
        // and completion as they were.
        const Date finishBefore = root->finish();
        const std::int64_t completionBefore = root->completePercentage();
        row.edit();
        // Cached until refreshed.
        EXPECT_EQ(root->finish(), finishBefore);
        EXPECT_EQ(root->completePercentage(), completionBefore);
        // Only after this refresh must each listed task show the row's values.
        refreshLeafToRoot(root);
        for (const Shown& shown : row.shown) {
            SCOPED_TRACE(shown.task->id());
            EXPECT_EQ(shown.task->start(), shown.start);
            EXPECT_EQ(shown.task->finish(), shown.finish);
            EXPECT_EQ(shown.task->completePercentage(), shown.completion);
            EXPECT_EQ(shown.task->workCompletePercentage(), shown.workCompletion);
            EXPECT_EQ(shown.task->work(), shown.work);
            // A group's work is a fixed amount, whatever its children's setting.
            EXPECT_TRUE(shown.task->calculateGroupWork()->isFixAmount());
            EXPECT_FLOAT_EQ(shown.task->laborCost(), shown.laborCost);
            EXPECT_FLOAT_EQ(shown.task->materialsCost(), shown.materialsCost);
            // For every shown task, total cost must equal labour plus materials.
            EXPECT_FLOAT_EQ(shown.task->totalCost(), shown.laborCost + shown.materialsCost);
        }
    }
}

// From the table: 749 % on 1 day beside 9 open days is 74.9, shown as 75, while 74.89 is shown as
// 74; an open milestone holds finished work at 99; with no working day anywhere the result is 100
// only if all is done, else 0.
TEST_F(DerivedValuesTest, CompletionIsWeightedByWorkingDaysAndRoundedAtNineTenths) {
    // Two 2-day leaves at this percent would overflow a 64-bit weighted sum; the expected 2^61
    // shows the group saturates rather than wrapping.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Leaf {
        enum Kind { days, weekend, milestone } kind;
        std::int64_t workingDays;
        std::int64_t percent;
    };
    struct Case {
        const char* what;
        std::vector<Leaf> leaves;
        std::int64_t completion;
    };
    const Case cases[] = {
        {"3 days done, 1 open", {{Leaf::days, 3, 100}, {Leaf::days, 1, 0}}, 75},
        {"ratio 74.9", {{Leaf::days, 1, 749}, {Leaf::days, 9, 0}}, 75},
        {"ratio 74.89", {{Leaf::days, 1, 7489}, {Leaf::days, 99, 0}}, 74},
        {"an open milestone", {{Leaf::days, 5, 100}, {Leaf::milestone, 0, 0}}, 99},
        {"a finished milestone", {{Leaf::days, 5, 100}, {Leaf::milestone, 0, 100}}, 100},
        {"no working day, all done", {{Leaf::weekend, 0, 100}, {Leaf::milestone, 0, 100}}, 100},
        {"no working day, one open", {{Leaf::weekend, 0, 100}, {Leaf::weekend, 0, 50}}, 0},
        {"above 100 passes", {{Leaf::days, 4, 150}}, 150},
        {"huge percentages saturate",
         {{Leaf::days, 2, kMax}, {Leaf::days, 2, kMax}},
         std::int64_t{1} << 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new group per case, so leaves of earlier cases never weigh in.
        const auto parent = group();
        for (const Leaf& l : c.leaves) {
            switch (l.kind) {
                case Leaf::days:
                    leaf(parent, l.workingDays, l.percent);
                    break;
                case Leaf::weekend:
                    weekendLeaf(parent, l.percent);
                    break;
                case Leaf::milestone:
                    milestone(parent, l.percent);
                    break;
            }
        }
        // No explicit refresh is called here; the group's completion must already reflect the
        // leaves just added.
        EXPECT_EQ(parent->completePercentage(), c.completion);
    }
}

// Work completion weighs each leaf's percentage by its hours: 6 at 100 and 4 at 50 give 8/10 = 80.
// Unlike completion, 300 is held at 100, and two leaves of float max hours, whose sum is not
// finite, give 0.
TEST_F(DerivedValuesTest, WorkCompletionIsWeightedByWork) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    struct Leaf {
        float fixAmount;
        std::int64_t percent;
        bool weekend;
    };
    struct Case {
        const char* what;
        std::vector<Leaf> leaves;
        std::int64_t workCompletion;
    };
    const Case cases[] = {
        {"weighted", {{6.0f, 100, false}, {4.0f, 50, false}}, 80},
        {"no work at all", {{0.0f, 100, true}, {0.0f, 100, true}}, 0},
        {"done but an open zero-day leaf", {{5.0f, 100, false}, {0.0f, 0, true}}, 99},
        {"above 100 is held", {{5.0f, 300, false}}, 100},
        {"work beyond any float", {{kHuge, 100, false}, {kHuge, 100, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parent = group();
        for (const Leaf& l : c.leaves) {
            // Weekend leaves give the zero-work rows no working day either.
            const auto task = l.weekend ? weekendLeaf(parent, 0) : leaf(parent, 2, 0);
            task->setWork(OrbTaskWork::fixAmount(l.fixAmount));
            task->setWorkCompletedPercentage(l.percent);
        }
        EXPECT_EQ(parent->workCompletePercentage(), c.workCompletion);
    }
}

// Over 4 working days a fixed amount stands as given, daily work is 2.5 × 4 = 10, and by-resource
// work sums members' shares, 16 hours for Kato at 50 % and 32 with Bea; cost uses each rate, 16 ×
// 40 + 16 × 10 = 800, and without members equals the hours.
TEST_F(DerivedValuesTest, LeafWorkFollowsItsSetting) {
    const auto kato = project->team()->add("Kato", std::nullopt, std::nullopt, 40.0f);
    const auto bea = project->team()->add("Bea", std::nullopt, std::nullopt, 10.0f);
    struct Case {
        const char* what;
        OrbTaskWork work;
        std::vector<std::pair<std::shared_ptr<OrbProjectMember>, std::int64_t>> assigned;
        float hours;
        float autoLaborCost;
    };
    const Case cases[] = {
        {"fixed amount", OrbTaskWork::fixAmount(3.0f), {}, 3.0f, 3.0f},
        {"daily work", OrbTaskWork::fixDailyWork(2.5f), {}, 10.0f, 10.0f},
        {"by resource", OrbTaskWork::byResource(), {{kato, 50}}, 16.0f, 640.0f},
        {"by two resources", OrbTaskWork::byResource(), {{kato, 50}, {bea, 50}}, 32.0f, 800.0f},
        {"by nobody", OrbTaskWork::byResource(), {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto task = leaf(project->root(), 4, 0);
        task->setWork(c.work);
        for (const auto& [member, workload] : c.assigned) {
            task->resources().addOrUpdateResource(member, workload);
        }
        EXPECT_EQ(task->days(), 4);
        EXPECT_EQ(task->work(), c.hours);
        EXPECT_EQ(task->estimatedAutoLaborCost(), c.autoLaborCost);
        EXPECT_EQ(task->laborCost(), c.autoLaborCost);
        // As a milestone the leaf drops to zero work, working days and duration, whatever its work
        // setting.
        task->setTaskType(OrbProjectTaskType::milestone);
        EXPECT_EQ(task->work(), 0.0f);
        EXPECT_EQ(task->days(), 0);
        EXPECT_EQ(task->duration(), 0);
    }
}

// Working days come from the calendar, calendar days from local dates: a week over a clock
// change or a skipped midnight is still 5 and 7.
TEST_F(DerivedValuesTest, DaysAndDurationCountLocalDays) {
    for (const ZonedWeek& week : kWeeksOverClockChanges) {
        SCOPED_TRACE(std::string(week.zone) + " " + std::to_string(week.month));
        // Pinned for this pass only; the project below is made inside that scope instead of using
        // the fixture's.
        const platform::ScopedTimeZoneAndLocale pinned(week.zone, "en_US");
        const auto zoned = makeProject();
        const Date start = local(week.year, week.month, week.day);
        const Date finish = local(week.year, week.month, week.day + 7);
        const auto task = OrbProjectTask::create(zoned, nullptr, 1, start, finish);
        EXPECT_EQ(task->days(), 5);
        EXPECT_EQ(task->duration(), 7);
        // The finish is exclusive: the displayed finish is the last second of day + 6.
        EXPECT_EQ(task->finishForDisplay(), local(week.year, week.month, week.day + 6, 23, 59, 59));
    }
}

TEST_F(DerivedValuesTest, PlannedCompletionOfToday) {
    // Expectations depend on today, so tasks are placed relative to it: starting today is planned
    // at 0, ending ten days ago at 100.
    const Date today = lx::toDayOnly(Date::now());
    const auto startsToday = addTask(*project, project->root(), 1, today, 3);
    EXPECT_EQ(startsToday->tobeCompletePercentage(), 0);
    const auto finished = addTask(*project, project->root(), 2, today - LxDays(10), 3);
    EXPECT_EQ(finished->tobeCompletePercentage(), 100);
    const auto runningMilestone = addTask(*project, project->root(), 3, today - LxDays(1), 3);
    // As a milestone it is planned at 0 even though its span began yesterday.
    runningMilestone->setTaskType(OrbProjectTaskType::milestone);
    EXPECT_EQ(runningMilestone->tobeCompletePercentage(), 0);

    const auto parent = group();
    addTask(*project, parent, 10, today - LxDays(20), 14);
    // The only child ended six days ago, so the group is planned at 100.
    EXPECT_EQ(parent->tobeCompletePercentage(), 100);
}

TEST_F(DerivedValuesTest, RequestsRecalculateOnlyWhenExecuted) {
    const auto parent = group();
    const auto child = leaf(parent, 2, 40);
    EXPECT_EQ(parent->completePercentage(), 40);

    child->setCompletedPercentage(80);
    // Nothing has been requested yet, so executing keeps the cached 40.
    parent->executeRequestToRefreshCalculatablePropertiesOfTaskGroup();
    EXPECT_EQ(parent->completePercentage(), 40);
    // Only the fourth flag is set, and it does not cover completion, so 40 stays after the
    // execute.
    parent->requestToRefreshCalculatablePropertiesOfTaskGroup(false, false, false, true, false,
                                                              false);
    parent->executeRequestToRefreshCalculatablePropertiesOfTaskGroup();
    EXPECT_EQ(parent->completePercentage(), 40);
    // Requesting everything needs no separate execute: the new 80 shows at once.
    parent->requestToRefreshAllCalculatablePropertiesOfTaskGroup();
    EXPECT_EQ(parent->completePercentage(), 80);
}

// A group that loses its last child shows its own values again; its cache stays and shows again
// when a child comes back, until the next refresh.
TEST_F(DerivedValuesTest, GroupWithoutChildrenShowsItsStoredValues) {
    const auto parent = group();
    parent->setCompletedPercentage(10);
    parent->setWork(OrbTaskWork::fixAmount(7.0f));
    leaf(parent, 2, 40);
    EXPECT_EQ(parent->completePercentage(), 40);
    // Removes the group's only leaf.
    project->removeChildByRange(parent, 0, 0);
    // With no children the group shows its stored 10 %, 7 hours and one-day finish.
    EXPECT_EQ(parent->completePercentage(), 10);
    EXPECT_EQ(parent->work(), 7.0f);
    EXPECT_EQ(parent->finish(), monday() + LxDays(1));

    leaf(parent, 2, 90);
    // The cache from before the removal shows again: 40, not the new leaf's 90.
    EXPECT_EQ(parent->completePercentage(), 40);
    // The third flag covers completion, so 90 now appears.
    parent->refreshCalculatablePropertiesOfTaskGroup(false, false, true, false, false, false);
    EXPECT_EQ(parent->completePercentage(), 90);
}

}  // namespace

namespace {

// Leaf figures read once for a whole refresh give every group exactly what walking its
// subtree gives: the same sums in the same order, float rounding and saturation included,
// across groups that hold leaves and groups side by side at any depth.
TEST_F(DerivedValuesTest, LeafFiguresReadOnceGiveWhatWalkingGives) {
    const auto kato = project->team()->add("Kato", std::nullopt, std::nullopt, 40.0f);
    // Negative, 64-bit max and above-100 percentages check that shared figures keep the same
    // saturation and limits as a subtree walk.
    const std::int64_t percents[] = {0,  100, 37, -5, std::numeric_limits<std::int64_t>::max(),
                                     99, 250};
    // Beside 1e8f, 0.3f is lost in float sums, so any change in summing order would show in the
    // compared bits.
    const OrbTaskWork works[] = {OrbTaskWork::fixAmount(1e8f), OrbTaskWork::fixAmount(0.3f),
                                 OrbTaskWork::fixDailyWork(2.5f), OrbTaskWork::byResource(),
                                 OrbTaskWork::fixAmount(3.0f)};
    std::vector<TaskPtr> groups{project->root()};
    // Counts leaves across all calls; its residues pick kind, percentages, work, resource and
    // fixed labour cost, so the tree mixes all of them.
    std::size_t made = 0;
    const auto addLeaves = [&](const TaskPtr& parent, std::size_t count) {
        for (std::size_t index = 0; index < count; ++index, ++made) {
            TaskPtr task;
            // Every fifth leaf is a weekend leaf and the next a milestone; the rest get made % 7
            // working days, which can be 0.
            switch (made % 5) {
                case 0:
                    task = weekendLeaf(parent, 0);
                    break;
                case 1:
                    task = milestone(parent, 0);
                    break;
                default:
                    task = leaf(parent, static_cast<std::int64_t>(made % 7), 0);
            }
            task->setCompletedPercentage(percents[made % std::size(percents)]);
            task->setWorkCompletedPercentage(percents[(made + 3) % std::size(percents)]);
            task->setWork(works[made % std::size(works)]);
            // Every third leaf gets Kato at a workload growing with made; every fourth a fixed
            // labour cost of 0.1 × made.
            if (made % 3 == 0) {
                task->resources().addOrUpdateResource(kato, 50 + static_cast<std::int64_t>(made));
            }
            if (made % 4 == 0) {
                task->setLaborCost(OrbTaskLaborCost::fix(0.1f * static_cast<float>(made)));
            }
        }
    };
    // Groups at three depths, each with leaves before, between and after its subgroups.
    for (int level = 0; level < 3; ++level) {
        // The root gets two subgroups, each of those two, each of the four two more: 1 + 2 + 4 + 8
        // = 15 groups, and the last eight get three leaves each below.
        std::vector<TaskPtr> next;
        for (const TaskPtr& parent : groups) {
            addLeaves(parent, 2);
            for (int sub = 0; sub < 2; ++sub) {
                next.push_back(addTask(*project, parent, nextId++, monday(), 1));
                addLeaves(parent, 1);
            }
        }
        groups = std::move(next);
    }
    for (const TaskPtr& parent : groups) {
        addLeaves(parent, 3);
    }
    // Each group's completion, work completion, work and labour cost, the floats by their bits.
    const auto figuresOfGroups = [this] {
        std::vector<std::int64_t> figures;
        lx::treeNavigate(project->root(), true, [&figures](const TaskPtr& task) {
            if (task->hasChilds()) {
                figures.push_back(task->completePercentage());
                figures.push_back(task->workCompletePercentage());
                // Floats go in by their bit pattern, so the comparison is exact, not approximate.
                figures.push_back(std::bit_cast<std::int32_t>(task->work()));
                figures.push_back(std::bit_cast<std::int32_t>(task->laborCost()));
            }
        });
        return figures;
    };
    // The reference run, with each group walking its own subtree.
    refreshLeafToRoot(project->root());
    const std::vector<std::int64_t> walked = figuresOfGroups();
    // Read as the groups ask for them, and read side by side first.
    for (const bool sideBySide : {false, true}) {
        SCOPED_TRACE(sideBySide);
        // Built over the whole tree; refreshLeafToRoot hands this one instance to every group.
        OrbLeafFigures leafFigures(*project->root());
        if (sideBySide) {
            // ASSERT stops the test if reading side by side with 4 fails, since the comparison
            // would then prove nothing.
            ASSERT_TRUE(leafFigures.readFiguresSideBySide(4));
        }
        refreshLeafToRoot(project->root(), &leafFigures);
        EXPECT_EQ(figuresOfGroups(), walked);
    }
    // Four figures for each of the 15 groups, so every group was visited.
    EXPECT_EQ(walked.size(), 4U * (1 + 2 + 4 + 8));
}

}  // namespace
