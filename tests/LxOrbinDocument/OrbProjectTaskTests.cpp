/*
 * Tests for OrbProjectTask, the node of a project's task tree. They cover its defaults, how its
 * reported kind follows the type set on it and its place in the tree, how date setters keep dates
 * inside the document's range, and the insert, move and remove operations on its child list. They
 * also cover identity by id, resource assignments, lazily made occasional values, and chains far
 * deeper than recursion could walk. Tasks from task() start with no parent and outside the tree,
 * while addTask places a task under a parent within the project. Each test gets its own project
 * from the fixture.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Model/Project/OrbProject.h"
#include "LxOrbinDocument/Model/Project/OrbinDocumentConfig.h"
#include "LxOrbinDocument/Model/Task/DateBaseline.h"
#include "LxOrbinDocument/Model/Task/OrbProjectTask.h"
#include "LxOrbinDocument/ProjectTestSupport.h"
#include "platform/foundation/DateContext.h"
#include "support/LogCapture.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/LxParentLinkedTreeNode.h"

namespace {

using namespace projecttest;
using platform::Date;

class OrbProjectTaskTest : public testing::Test {
protected:
    // Gives a task with no parent that runs from monday to the next day; it joins a tree only when
    // a test adds it somewhere.
    TaskPtr task(std::int64_t id) {
        return OrbProjectTask::create(project, nullptr, id, monday(), monday() + LxDays(1));
    }

    // gtest builds a new fixture for each test, so every test starts from an untouched project and
    // root.
    const std::shared_ptr<OrbProject> project = makeProject();
    const TaskPtr root = project->root();
};

TEST_F(OrbProjectTaskTest, NewTaskHasTheDefaults) {
    const auto single = task(5);
    EXPECT_EQ(single->id(), 5);
    EXPECT_EQ(single->project(), project);
    EXPECT_EQ(single->parent(), nullptr);
    EXPECT_EQ(single->name(), "");
    EXPECT_EQ(single->start(), monday());
    EXPECT_EQ(single->completePercentage(), 0);
    EXPECT_EQ(single->workCompletePercentage(), 0);
    EXPECT_TRUE(single->workData().isByResource());
    EXPECT_FALSE(single->costData().laborCost.isFix());
    EXPECT_EQ(single->costData().materialsCost, std::nullopt);
    EXPECT_EQ(single->contactor(), nullptr);
    EXPECT_EQ(single->notes(), std::nullopt);
    EXPECT_EQ(single->colorIndex(), 0);
    EXPECT_EQ(single->iconIndex(), 0);
    EXPECT_EQ(single->url1(), std::nullopt);
    EXPECT_EQ(single->predecessorIdListBuf(), std::nullopt);
    EXPECT_FALSE(single->collapsed());
    EXPECT_FALSE(single->focused());
    EXPECT_EQ(single->innerType(), ProjectTaskInnerType::common);
    EXPECT_EQ(single->childs(), std::nullopt);
    EXPECT_EQ(single->type(), OrbProjectTaskType::singleTask);
}

TEST_F(OrbProjectTaskTest, KindFollowsInnerTypeChildrenAndParent) {
    struct Case {
        OrbProjectTaskType given;
        bool withChild;
        bool withParent;
        OrbProjectTaskType type;
        ProjectTaskInnerType inner;
    };
    using T = OrbProjectTaskType;
    using I = ProjectTaskInnerType;
    // Each row gives the type set, whether a child is added, and whether the task sits under the
    // root; then the expected type and inner type. For example, groupTask without children reads
    // as singleTask, singleTask with a child reads as groupTask, mainProjectTask under a parent
    // reads as subProjectTask, and a milestone stays a milestone even with a child.
    const Case cases[] = {
        {T::milestone, false, true, T::milestone, I::milestone},
        {T::milestone, true, true, T::milestone, I::milestone},
        {T::singleTask, false, true, T::singleTask, I::common},
        {T::groupTask, false, true, T::singleTask, I::common},
        {T::singleTask, true, true, T::groupTask, I::common},
        {T::subProjectTask, false, true, T::subProjectTask, I::project},
        {T::mainProjectTask, true, true, T::subProjectTask, I::project},
        {T::subProjectTask, false, false, T::mainProjectTask, I::project},
        {T::singleTask, false, false, T::singleTask, I::common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.given.rawValue()) + (c.withChild ? " child" : "") +
                     (c.withParent ? " parent" : ""));
        // With a parent the subject goes under the root through addTask; otherwise it is a
        // detached task with no parent at all.
        const auto subject = c.withParent ? addTask(*project, root, 1, monday(), 1) : task(1);
        subject->setTaskType(c.given);
        if (c.withChild) {
            subject->addChild(task(2));
        }
        EXPECT_EQ(subject->type(), c.type);
        EXPECT_EQ(subject->innerType(), c.inner);
        EXPECT_EQ(subject->isMilestone(), c.type == T::milestone);
        EXPECT_EQ(subject->isGroupTask(), c.type == T::groupTask);
        EXPECT_EQ(subject->isSingleTask(), c.type == T::singleTask);
        EXPECT_EQ(subject->isSubProjectTask(), c.type == T::subProjectTask);
        // Being the main project task depends only on having no parent, so the last row, a plain
        // singleTask without a parent, also counts as main.
        EXPECT_EQ(subject->isMainProjectTask(), !c.withParent);
        EXPECT_EQ(subject->isMainOrSubProjectTask(), c.inner == I::project || !c.withParent);
        EXPECT_EQ(subject->allowLink(), c.type != T::groupTask);
        // Drops the child added under the root by this row, so the next row starts from an empty
        // root.
        project->removeChildByRange(root, 0, 0);
    }
    // Raw values outside each enum's range give nullopt rather than a value; 2 maps to the project
    // inner type.
    EXPECT_EQ(OrbProjectTaskType::fromRawValue(5), std::nullopt);
    EXPECT_EQ(ProjectTaskInnerType::fromRawValue(3), std::nullopt);
    EXPECT_EQ(ProjectTaskInnerType::fromRawValue(2), ProjectTaskInnerType::project);
}

TEST_F(OrbProjectTaskTest, DateSettersKeepDatesOfTheDocumentRangeAndReplaceOthers) {
    const auto& range = OrbinDocumentConfig::shared();
    const Date today = lx::toDayOnly(Date::now());
    struct Case {
        const char* what;
        Date given;
        Date start;
        Date finish;
    };
    // A date inside the range keeps its time of day for both start and finish. The first accepted
    // date is also kept, while _maxdate and a date 200 years ahead are refused, so the lower bound
    // is inclusive and the upper one exclusive. A refused date is replaced by today for the start
    // and by today plus one day for the finish, not by the task's old monday dates.
    const Case cases[] = {
        {"a time of day stays", local(2024, 5, 6, 13, 30), local(2024, 5, 6, 13, 30),
         local(2024, 5, 6, 13, 30)},
        {"200 years ahead", today + LxYears(200), today, today + LxDays(1)},
        {"the first date no longer accepted", range._maxdate, today, today + LxDays(1)},
        {"the first accepted date", range._mindate, range._mindate, range._mindate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto subject = task(1);
        subject->setStart(c.given);
        subject->setFinish(c.given);
        EXPECT_EQ(subject->start(), c.start);
        EXPECT_EQ(subject->finish(), c.finish);
    }

    // While the task has a child, its start follows the child (monday + 1), and the setStart,
    // setFinish and setWork calls on it have no effect. Once the child is removed, the task reads
    // its own creation dates again and its work is still by resource.
    const auto group = task(1);
    group->createChild(2, monday() + LxDays(1), monday() + LxDays(3));
    group->setStart(local(2024, 1, 1));
    group->setFinish(local(2024, 1, 2));
    group->setWork(OrbTaskWork::fixAmount(3.0f));
    EXPECT_EQ(group->start(), monday() + LxDays(1));
    group->removeChildByRange(0, 0, *project);
    EXPECT_EQ(group->start(), monday());
    EXPECT_EQ(group->finish(), monday() + LxDays(1));
    EXPECT_TRUE(group->workData().isByResource());
}

// A milestone sits on the day before its stored finish, also where that day is shorter or
// longer than 24 hours or its midnight was skipped.
TEST_F(OrbProjectTaskTest, MilestoneStartsOnTheDayBeforeItsFinish) {
    for (const ZonedWeek& week : kWeeksOverClockChanges) {
        SCOPED_TRACE(week.zone);
        // Pins the zone and locale for this scope only, so each listed week is read in its own
        // zone.
        const platform::ScopedTimeZoneAndLocale pinned(week.zone, "en_US");
        const Date finish = local(week.year, week.month, week.day + 7);
        const auto milestone =
            OrbProjectTask::create(project, nullptr, 1, local(2020, 1, 1), finish);
        // Becoming a milestone discards the 2020 start and sets the start to the calendar day
        // before the finish, not to 24 hours before it.
        milestone->setTaskType(OrbProjectTaskType::milestone);
        EXPECT_EQ(milestone->start(), local(week.year, week.month, week.day + 6));
        EXPECT_EQ(milestone->finish(), finish);
    }
}

TEST_F(OrbProjectTaskTest, AddingAListedIdOnlyMovesTheParent) {
    const auto first = task(1);
    const auto sameId = task(1);
    root->addChild(first);
    // The add reports success, but the list keeps only the first task with id 1; the second task
    // only gets root as its parent.
    EXPECT_TRUE(root->addChild(sameId));
    EXPECT_EQ(childIdsOf(root), std::vector<std::int64_t>{1});
    EXPECT_EQ(root->childs()->front(), first);
    EXPECT_EQ(sameId->parent(), root);
}

// A task may never end up below itself: a file with repeated ids must not make walks endless.
TEST_F(OrbProjectTaskTest, RefusesChildrenThatWouldMakeTheTreeHoldItself) {
    const auto a = addTask(*project, root, 1, monday(), 1);
    const auto b = addTask(*project, a, 2, monday(), 1);
    const auto c = addTask(*project, b, 3, monday(), 1);
    // d is listed under both b and e; its parent is e.
    const auto e = addTask(*project, root, 5, monday(), 1);
    const auto d = addTask(*project, b, 4, monday(), 1);
    // d stays listed under b, and e now lists it too.
    e->addChild(d);
    // f names a as parent without being listed there (a already lists a task with id 2).
    const auto f = task(2);
    // a already lists b, which has id 2, so f is not listed under a, yet f's parent becomes a.
    a->addChild(f);

    struct Case {
        const char* what;
        TaskPtr parent;
        TaskPtr child;
        bool accepted;
    };
    // d adding b is refused because b lists d, and f adding a is refused because a is f's parent.
    // A separate task object that shares c's id is accepted, so a shared id alone does not count
    // as a loop.
    const Case cases[] = {
        {"itself", c, c, false},
        {"its parent", c, b, false},
        {"its grandparent", c, a, false},
        {"the root", c, root, false},
        {"a task listing it, beside its parent", d, b, false},
        {"the parent it names without being listed", f, a, false},
        {"another task with its id", c, task(3), true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        const LogCapture log;
        const auto parentBefore = cs.child->parent();
        const auto childsBefore = childIdsOf(cs.parent);
        // All three insertion forms are tried, and each must give the same answer.
        EXPECT_EQ(cs.parent->addChild(cs.child), cs.accepted);
        EXPECT_EQ(cs.parent->insertChild(cs.child, 0), cs.accepted);
        EXPECT_EQ(cs.parent->insertChild(cs.child, nullptr, true), cs.accepted);
        if (!cs.accepted) {
            EXPECT_EQ(cs.child->parent(), parentBefore);
            EXPECT_EQ(childIdsOf(cs.parent), childsBefore);
            EXPECT_TRUE(log.contains("the tree would hold itself"));
        }
    }
    // Height counts edges: root, a, b, c and the accepted id-3 task below c give 4, and the walk
    // ends because no refused add was made.
    EXPECT_EQ(lx::treeHeight(root), 4);
}

TEST_F(OrbProjectTaskTest, InsertsAtAnIndexOrBesideABaseTask) {
    const auto a = task(1);
    const auto b = task(2);
    // Index 1 in an empty list is refused and leaves both the list and the task's parent unset. An
    // index equal to the child count appends, while -1 and any index past the count are refused.
    EXPECT_FALSE(root->insertChild(a, 1));
    EXPECT_EQ(root->childs(), std::nullopt);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(root->insertChild(a, 0));
    EXPECT_TRUE(root->insertChild(b, 1));
    EXPECT_FALSE(root->insertChild(task(3), -1));
    EXPECT_FALSE(root->insertChild(task(3), 3));
    EXPECT_TRUE(root->insertChild(task(3), 1));
    EXPECT_EQ(childIdsOf(root), (std::vector<std::int64_t>{1, 3, 2}));

    // Traced from 1,3,2: 4 after a gives 1,4,3,2, and 5 before a gives 5,1,4,3,2. A base task that
    // is not listed (id 99) puts 6 at the front even with after set. 7 after b, the last child,
    // goes to the end.
    root->insertChild(task(4), a, true);
    root->insertChild(task(5), a, false);
    root->insertChild(task(6), task(99), true);
    root->insertChild(task(7), b, true);
    EXPECT_EQ(childIdsOf(root), (std::vector<std::int64_t>{6, 5, 1, 4, 3, 2, 7}));
}

TEST_F(OrbProjectTaskTest, CreatedChildrenTakeTheParentsColourAndTheirPlace) {
    root->setColor(4);
    // The created child copies the parent's colour index 4 and is listed under root.
    const auto a = root->createChild(1, monday(), monday());
    EXPECT_EQ(a->colorIndex(), 4);
    EXPECT_EQ(a->parent(), root);
    // createChild appends even a repeated id. createChildAfter(1, 2) goes right after the first
    // child with id 1, giving 1,2,1, and createChildAfter with the unlisted id 42 appends 3 at the
    // end.
    root->createChild(1, monday(), monday());
    root->createChildAfter(1, 2, monday(), monday());
    root->createChildAfter(42, 3, monday(), monday());
    EXPECT_EQ(childIdsOf(root), (std::vector<std::int64_t>{1, 2, 1, 3}));
}

// A list long enough to be looked up by index still finds children placed in one step.
TEST_F(OrbProjectTaskTest, ChildrenMadeElsewhereArePlacedInTheirOrderRepeatedIdsToo) {
    const auto group = task(10);
    const auto made = [&](std::int64_t id) {
        return OrbProjectTask::create(project, group, id, monday(), monday());
    };
    // An empty batch leaves the child list unset rather than empty.
    group->appendCreatedChilds({});
    EXPECT_FALSE(group->childs().has_value());

    // Forty extra children push the list past the length at which it is looked up by index. The
    // batch already names group as its parent.
    OrbProjectTask::Childs first{made(1), made(2), made(1)};
    for (std::int64_t id = 100; id < 140; ++id) {
        first.push_back(made(id));
    }
    group->appendCreatedChilds(std::move(first));
    // 3 goes right after 120. Later, 5 goes after 4 and before the second 2 appended with 4.
    group->createChildAfter(120, 3, monday(), monday());
    group->appendCreatedChilds({made(4), made(2)});
    group->createChildAfter(4, 5, monday(), monday());

    std::vector<std::int64_t> expected{1, 2, 1};
    for (std::int64_t id = 100; id < 140; ++id) {
        expected.push_back(id);
        if (id == 120) {
            expected.push_back(3);
        }
    }
    expected.insert(expected.end(), {4, 5, 2});
    EXPECT_EQ(childIdsOf(group), expected);
    EXPECT_EQ(group->firstChild()->parent(), group);
}

TEST_F(OrbProjectTaskTest, MovingAChildReportsEveryChildBetweenItsOldAndNewPlace) {
    struct Case {
        std::int64_t moved;
        std::int64_t newIndex;
        std::vector<std::int64_t> order;
        std::vector<std::int64_t> reported;
    };
    // Moving 1 from index 0 to 2 reports 1, 2 and 3, the children whose index changed. Moving 4 to
    // the front shifts all four. Moving a child to its own index, to index 4 (the count), to -1,
    // or naming the unlisted id 9 changes nothing and reports nothing.
    const Case cases[] = {
        {1, 2, {2, 3, 1, 4}, {1, 2, 3}}, {4, 0, {4, 1, 2, 3}, {1, 2, 3, 4}},
        {2, 1, {1, 2, 3, 4}, {}},        {2, 4, {1, 2, 3, 4}, {}},
        {2, -1, {1, 2, 3, 4}, {}},       {9, 0, {1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moved) + " to " + std::to_string(c.newIndex));
        const auto parent = task(0);
        for (std::int64_t id = 1; id <= 4; ++id) {
            parent->createChild(id, monday(), monday());
        }
        std::vector<std::int64_t> reported;
        // The moved task is a new object with a listed id, so the child is matched by equality,
        // which goes by id.
        parent->changeChildIndex(task(c.moved), c.newIndex,
                                 [&reported](const TaskPtr& t) { reported.push_back(t->id()); });
        EXPECT_EQ(childIdsOf(parent), c.order);
        EXPECT_EQ(reported, c.reported);
    }
}

TEST_F(OrbProjectTaskTest, RangeRemovalLeavesTheSubtreesOfRemovedChildrenAlone) {
    for (std::int64_t id = 1; id <= 4; ++id) {
        addTask(*project, root, id, monday(), 1);
    }
    const auto b = project->findTask(2);
    const auto c = project->findTask(3);
    const auto belowB = addTask(*project, b, 5, monday(), 1);
    const auto belowBelowB = addTask(*project, belowB, 6, monday(), 1);

    // Each pair is rejected: from after to, a negative index, and an end past the last index 3.
    const std::vector<std::pair<std::int64_t, std::int64_t>> outOfRange{{2, 1}, {-1, 0}, {3, 4}};
    for (const auto& [from, to] : outOfRange) {
        root->removeChildByRange(from, to, *project);
    }
    EXPECT_EQ(project->taskCount(), 6);

    // The range is inclusive, so indices 1 to 2 remove b and c. Their own links to their subtrees
    // stay as they were, but the project no longer counts or finds any of the four removed tasks.
    root->removeChildByRange(1, 2, *project);
    EXPECT_EQ(childIdsOf(root), (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(belowB->parent(), b);
    EXPECT_EQ(belowBelowB->parent(), belowB);
    EXPECT_EQ(project->taskCount(), 2);
    EXPECT_EQ(project->findTask(6), nullptr);

    const auto leaf = task(7);
    // Removing from a task without children is a no-op and leaves its list unset.
    leaf->removeChildByRange(0, 0, *project);
    EXPECT_EQ(leaf->childs(), std::nullopt);
}

TEST_F(OrbProjectTaskTest, TasksWithTheSameIdAreEqualAndHashAlike) {
    const auto a = task(3);
    const auto b = task(3);
    // Equality, both node comparisons and the hash all depend only on the id here.
    EXPECT_EQ(*a, *b);
    EXPECT_TRUE(a->isSameNode(*b));
    EXPECT_TRUE(a->isEquel(*b));
    EXPECT_NE(*a, *task(4));
    EXPECT_EQ(a->hashValue(), b->hashValue());
    EXPECT_EQ(std::hash<OrbProjectTask>{}(*a), std::hash<OrbProjectTask>{}(*b));
}

TEST_F(OrbProjectTaskTest, TreeWalksAndTheNearestProjectTask) {
    const auto sub = addTask(*project, root, 1, monday(), 1);
    sub->setTaskType(OrbProjectTaskType::subProjectTask);
    const auto group = addTask(*project, sub, 2, monday(), 1);
    const auto leaf = addTask(*project, group, 3, monday(), 1);
    const auto second = addTask(*project, group, 4, monday(), 1);

    // Depth counts edges from the root: root, sub, group, leaf gives 3.
    EXPECT_EQ(lx::treeDepth(leaf), 3);
    EXPECT_EQ(lx::treeGetIndexInParent(second), 1);
    EXPECT_EQ(lx::treeGetRootAncesstor(leaf), root);
    // Returns the nearest ancestor that is a project task. For sub that is the root, and the root
    // itself has none.
    EXPECT_EQ(leaf->getRootTaskOfDirectProject(), sub);
    EXPECT_EQ(sub->getRootTaskOfDirectProject(), root);
    EXPECT_EQ(root->getRootTaskOfDirectProject(), nullptr);
    EXPECT_EQ(leaf->treeGetParentNode(), group);
    // treeGetChilds hands out the same stored optional as childs(), not a copy.
    EXPECT_EQ(&group->treeGetChilds(), &group->childs());
}

TEST_F(OrbProjectTaskTest, OnlySingleAndProjectTasksWithoutChildrenHoldAssignments) {
    const auto kato = project->team()->add("Kato");
    const auto milestone = addTask(*project, root, 1, monday(), 1);
    milestone->setTaskType(OrbProjectTaskType::milestone);
    // A milestone's resources() is the shared empty object, and the addition leaves it empty.
    milestone->resources().addOrUpdateResource(kato, 50);
    EXPECT_EQ(&milestone->resources(), &OrbTaskResources::empty());
    EXPECT_TRUE(milestone->resources().isEmpty());
    EXPECT_FALSE(milestone->hasAssignment());

    const auto single = addTask(*project, root, 2, monday(), 1);
    single->resources().addOrUpdateResource(kato, 50);
    EXPECT_TRUE(single->hasAssignment());
    EXPECT_TRUE(single->isOrbProjectMemberAssignedAsOwnerOrInResources(kato->id()));
    addTask(*project, single, 3, monday(), 1);
    // Once single has a child, its resources read as the shared empty object. The member check
    // still finds kato, so it does not rely only on what resources() shows.
    EXPECT_EQ(&single->resources(), &OrbTaskResources::empty());
    EXPECT_FALSE(single->hasAssignment());
    EXPECT_TRUE(single->isOrbProjectMemberAssignedAsOwnerOrInResources(kato->id()));

    const auto bea = project->team()->add("Bea");
    EXPECT_FALSE(milestone->isOrbProjectMemberAssignedAsOwnerOrInResources(bea->id()));
    // Naming a member as contactor is enough for the member check; clearContactor sets the
    // contactor back to null.
    milestone->setContactor(bea);
    EXPECT_EQ(milestone->contactor(), bea);
    EXPECT_TRUE(milestone->isOrbProjectMemberAssignedAsOwnerOrInResources(bea->id()));
    milestone->clearContactor();
    EXPECT_EQ(milestone->contactor(), nullptr);
}

TEST_F(OrbProjectTaskTest, FlagsAndBuffers) {
    // Collapsing the root has no effect, but setCollapsed(true) on the root does take effect.
    root->collapse();
    EXPECT_TRUE(root->expanded());
    const auto child = addTask(*project, root, 1, monday(), 1);
    child->collapse();
    EXPECT_TRUE(child->collapsed());
    child->expand();
    EXPECT_FALSE(child->collapsed());
    root->setCollapsed(true);
    EXPECT_TRUE(root->collapsed());

    // Clearing an unset buffer keeps it unset, while clearing a set one leaves an empty list
    // rather than nullopt.
    child->clearPredecessorIdListBuf();
    EXPECT_EQ(child->predecessorIdListBuf(), std::nullopt);
    child->setPredecessorIdListBuf(std::vector<std::int64_t>{4, 5});
    child->clearPredecessorIdListBuf();
    EXPECT_EQ(child->predecessorIdListBuf(), std::vector<std::int64_t>{});

    // Both accessors return the same object on each call.
    EXPECT_EQ(&child->links(), &child->links());
    EXPECT_EQ(child->dateBaseline(), child->dateBaseline());
}

// Notes, web links, the baseline and the outline numbers live in one record a task makes when it
// first needs it. Each value reads unset until it is set, whatever else made the record, and reads
// unset again once cleared; setting an absent value on a fresh task leaves it unset.
TEST_F(OrbProjectTaskTest, OccasionalValuesReadUnsetUntilSetAndClearAlone) {
    // A fresh task's baseline has unset dates; copying it over another baseline is how that
    // baseline is cleared.
    const auto noDates = task(99)->dateBaseline();
    struct Value {
        const char* name;
        std::function<void(OrbProjectTask&)> set;
        std::function<void(OrbProjectTask&)> clear;
        std::function<bool(const OrbProjectTask&)> isSet;
    };
    const Value values[] = {
        {"notes", [](OrbProjectTask& t) { t.setNotes(""); },
         [](OrbProjectTask& t) { t.setNotes(std::nullopt); },
         [](const OrbProjectTask& t) { return t.notes().has_value(); }},
        {"url1", [](OrbProjectTask& t) { t.setUrl1(TaskUrl::make("One", "https://one")); },
         [](OrbProjectTask& t) { t.setUrl1(std::nullopt); },
         [](const OrbProjectTask& t) { return t.url1().has_value(); }},
        {"url2", [](OrbProjectTask& t) { t.setUrl2(TaskUrl::make(std::nullopt, "https://two")); },
         [](OrbProjectTask& t) { t.setUrl2(std::nullopt); },
         [](const OrbProjectTask& t) { return t.url2().has_value(); }},
        {"baseline",
         [](OrbProjectTask& t) { t.dateBaseline()->change(monday(), monday() + LxDays(2)); },
         [&noDates](OrbProjectTask& t) { t.dateBaseline()->copyDates(*noDates); },
         [](const OrbProjectTask& t) {
             // madeDateBaseline may give null where no record was made, so it is checked before
             // its start is read.
             return t.madeDateBaseline() && t.madeDateBaseline()->start().has_value();
         }},
    };
    // What else may have made the record first.
    const std::pair<const char*, std::function<void(OrbProjectTask&)>> makers[] = {
        {"nothing", [](OrbProjectTask&) {}},
        {"an outline number", [](OrbProjectTask& t) { static_cast<void>(t.wbsNo()); }},
        {"an empty baseline", [](OrbProjectTask& t) { static_cast<void>(t.dateBaseline()); }},
    };
    std::int64_t id = 0;
    // Each value is tried on a new task with a new id under root, after each way the record could
    // have been made first. The first clear checks that clearing an unset value sets nothing.
    for (const auto& [madeBy, makeRecord] : makers) {
        for (const Value& value : values) {
            SCOPED_TRACE(std::string(value.name) + " after " + madeBy);
            const auto fresh = addTask(*project, root, ++id, monday(), 1);
            makeRecord(*fresh);
            value.clear(*fresh);
            for (const Value& each : values) {
                EXPECT_FALSE(each.isSet(*fresh)) << each.name;
            }
            value.set(*fresh);
            for (const Value& each : values) {
                // Exactly the value just set reads as set; the others stay unset even though they
                // share the record.
                EXPECT_EQ(each.isSet(*fresh), &each == &value) << each.name;
            }
            value.clear(*fresh);
            for (const Value& each : values) {
                EXPECT_FALSE(each.isSet(*fresh)) << each.name;
            }
        }
    }
    const auto numbered = addTask(*project, root, ++id, monday(), 1);
    // Setting notes makes the record. The outline number then reads the task's place under root,
    // which is the last place and so equals the child count.
    numbered->setNotes("x");
    EXPECT_EQ(numbered->wbsNo(), std::to_string(root->childCount()));
}

// Trees read from files may be as deep as the file likes: building, reading the derived values
// of, and releasing a chain of many levels runs without recursion.
TEST(OrbProjectTaskDepth, VeryDeepChainIsBuiltReadAndReleased) {
    constexpr std::int64_t kDepth = 200000;
    std::weak_ptr<OrbProjectTask> deepest;
    {
        const auto project = makeProject();
        // Each task's finish cycles between 1 and 5 days after monday, following id % 5 + 1.
        project->initializeCalendar(OrbProjectCalendar::create(monday(), monday(), ""));
        TaskPtr parent = project->root();
        for (std::int64_t id = 1; id <= kDepth; ++id) {
            parent = project->createChild(parent, id, monday(), monday() + LxDays(id % 5 + 1));
        }
        deepest = parent;
        EXPECT_EQ(project->taskCount(), kDepth);
        EXPECT_EQ(project->root()->finish(), monday() + LxDays(1));
        EXPECT_EQ(project->root()->work(), 0.0f);
        EXPECT_EQ(project->root()->laborCost(), 0.0f);
        EXPECT_EQ(project->root()->completePercentage(), 0);
        // The next id is one past the highest id in use, here 200001.
        EXPECT_EQ(project->createNewTaskId(), kDepth + 1);
        const LogCapture log;
        // The walk to refuse the root as a child passes all 200000 ancestors.
        EXPECT_FALSE(parent->addChild(project->root()));
    }
    // Everything in the chain is released once the project goes out of scope.
    EXPECT_TRUE(deepest.expired());

    // Held by the tree alone, without a registry.
    {
        // With no project, the tree alone keeps the chain alive, through top, until the block
        // ends.
        TaskPtr parent = OrbProjectTask::create(nullptr, nullptr, 0, monday(), monday());
        const TaskPtr top = parent;
        for (std::int64_t id = 1; id <= kDepth; ++id) {
            parent = parent->createChild(id, monday(), monday());
        }
        deepest = parent;
    }
    EXPECT_TRUE(deepest.expired());
}

}  // namespace
