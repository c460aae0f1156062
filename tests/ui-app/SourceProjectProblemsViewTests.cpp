/*
 * Tests for the sheet that lists a source project's validation problems, checked first as data and
 * then as drawn widgets. problemSections is expected to turn each present field of a
 * CombineSource::ValidationResult into one titled section, in a fixed order, keeping its texts
 * verbatim even when they are empty or repeated. SourceProjectProblemsView is built from a shared
 * result and a dismiss callback, shown, and read back through its ProblemListView: its size,
 * plain-text labels, two-line cut, margins, lazy layout over a hundred thousand rows, and scroll
 * steps. A parameterized fixture repeats the layout checks at larger desktop fonts, where the
 * sheet comes up over the main window after the engine's validation-failed event and must grow
 * within the screen and wrap each problem whole.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "app/manager/CombineSource.h"
#include "support/DrawnContrast.h"
#include "support/QtApplicationTest.h"
#include "ui-app/LargeFontWindowTest.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/ProblemListTestSupport.h"
#include "ui-app/SourceProjectProblemsView.h"
#include "ui-app/ViewTestSupport.h"

namespace {

using Result = CombineSource::ValidationResult;
using Sections = std::vector<ProblemSection>;
using SourceProjectProblemsViewTest = QtApplicationTest;

// A team member's cost rate, as the validation words it: longer than two lines of the sheet.
const std::string kLongProblem =
    "Anna Maria Lindqvist-Oberhauser: the cost rate 80.0 per hour of this project, which is not "
    "the same as the value 95.0 per hour that the other projects give her";

// A team's worth of cost-rate problems, each told apart by its member's number; with
// `alternating`, every other one is short.
std::vector<std::string> memberProblems(int count, bool alternating = false) {
    std::vector<std::string> problems;
    problems.reserve(static_cast<std::size_t>(count));
    for (int member = 1; member <= count; ++member) {
        // Members with the long text get their number in front, so member 3 gives "3. Anna Maria…"
        // and no two rows are equal. With alternating, even members get the short "Member 2: 10.0
        // / 12.0" instead, which mixes tall and short rows.
        problems.push_back(alternating && member % 2 == 0
                               ? "Member " + std::to_string(member) + ": 10.0 / 12.0"
                               : std::to_string(member) + ". " + kLongProblem);
    }
    return problems;
}

// The top of each row that shows, by its index.
std::map<std::size_t, int> rowTops(const ProblemListView& list) {
    // Keyed by row index, so that the scroll test can compare the same row before and after a step
    // even when rows enter or leave the view.
    std::map<std::size_t, int> tops;
    for (const ProblemListView::ShownRow& row : list.shownRows()) {
        tops[row.index] = drawnRect(row).top();
    }
    return tops;
}

// Fills every field, with one team member and two calendar days, so the sheet gets all six
// sections and seven problem rows.
Result everyProblem() {
    return Result{.currency = "USD instead of EUR",
                  .dialyWorkingHours = "7.5 instead of 8.0",
                  .resources = std::vector<std::string>{"Anna: cost rate 2.0 instead of 1.0"},
                  .calendars = std::vector<std::string>{"2024-05-08 is a working day",
                                                        "2024-05-09 is not a working day"},
                  .datePolicy = "Tasks on all days",
                  .linkType = "Simple list"};
}

TEST(ProblemSectionsTest, APresentFieldMakesASectionInTheFixedOrder) {
    struct Case {
        const char* name;
        Result result;
        Sections expected;
    };
    // An absent optional field gives no section. A present one gives a section even when its text
    // or its list is empty, and duplicate texts are kept.
    const std::vector<Case> cases = {
        {"nothing present", Result{}, {}},
        {"calendars only",
         Result{.calendars = std::vector<std::string>{"a", "b", "c"}},
         {{"CALENDAR (working and non-working days)", {"a", "b", "c"}}}},
        {"everything",
         everyProblem(),
         {{"CURRENCY", {"USD instead of EUR"}},
          {"DAILY WORKING HOURs", {"7.5 instead of 8.0"}},
          {"PROJECT TEAM (resource)", {"Anna: cost rate 2.0 instead of 1.0"}},
          {"CALENDAR (working and non-working days)",
           {"2024-05-08 is a working day", "2024-05-09 is not a working day"}},
          {"DATE POLICY", {"Tasks on all days"}},
          {"LINK TYPE", {"Simple list"}}}},
        {"present but empty text", Result{.linkType = ""}, {{"LINK TYPE", {""}}}},
        {"present but empty list",
         Result{.resources = std::vector<std::string>{}},
         {{"PROJECT TEAM (resource)", {}}}},
        {"the same text twice",
         Result{.resources = std::vector<std::string>{"Anna", "Anna"}},
         {{"PROJECT TEAM (resource)", {"Anna", "Anna"}}}},
    };
    for (const Case& row : cases) {
        // Names the failing case in the assertion output.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(problemSections(row.result), row.expected);
    }
}

TEST_F(SourceProjectProblemsViewTest, TheSheetShowsEveryProblemVerbatimAndCloseOnlyDismisses) {
    Result result = everyProblem();
    // Markup in a problem must come through as literal text rather than be rendered bold.
    result.currency = "<b>USD</b>";
    int dismissals = 0;
    SourceProjectProblemsView view(sharedResult(result), [&] { ++dismissals; });
    view.show();
    processEvents();

    // 420 by 300 is the sheet's size at the default font; the large-font tests expect it to grow
    // beyond this.
    EXPECT_EQ(view.size(), QSize(420, 300));
    QStringList labels;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        labels << label->text();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // The header is the only QLabel, so every title and problem is drawn by the list rather than
    // by labels.
    EXPECT_EQ(labels, QStringList{"Some issues found:"});
    ProblemListView* list = problemListIn(view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ProblemListView::bullet(), QString::fromUtf8("・"));
    QStringList titles;
    QStringList problems;
    // A title row has an empty bullet rect and every problem row has a drawn one, which is also
    // how titles are told from problems here.
    for (const ProblemListView::ShownRow& row : readEveryRow(*list)) {
        (row.isTitle ? titles : problems) << row.text;
        EXPECT_EQ(row.bulletRect.isEmpty(), row.isTitle) << row.text.toStdString();
    }
    EXPECT_EQ(titles,
              (QStringList{"CURRENCY", "DAILY WORKING HOURs", "PROJECT TEAM (resource)",
                           "CALENDAR (working and non-working days)", "DATE POLICY", "LINK TYPE"}));
    // Four single-text fields, one team member and two calendar days give seven problems.
    EXPECT_EQ(problems.size(), 7);
    // Currency comes first and keeps its angle brackets unchanged.
    EXPECT_EQ(problems.first(), "<b>USD</b>");
    renderAndKeep(view, "problems-sheet");

    auto* close = view.findChild<QPushButton*>("problemsCloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    // Clicking Close only calls the dismiss callback, once per click.
    EXPECT_EQ(dismissals, 1);
}

// With no result (no refusal to show) the sheet shows its header, no problem, and "Close".
TEST_F(SourceProjectProblemsViewTest, WithoutAResultTheSheetShowsNoProblem) {
    SourceProjectProblemsView view(nullptr, [] {});
    view.show();
    processEvents();
    EXPECT_EQ(view.size(), QSize(420, 300));
    ProblemListView& list = *problemListIn(view);
    // No result means no rows at all, not even section titles.
    EXPECT_EQ(list.rowCount(), 0u);
    EXPECT_TRUE(list.shownRows().empty());
    EXPECT_NE(view.findChild<QPushButton*>("problemsCloseButton"), nullptr);
}

// At the default font the sheet keeps its size, and a problem longer than two lines is cut.
TEST_F(SourceProjectProblemsViewTest, AtTheDefaultFontALongProblemIsCutAtTwoLines) {
    SourceProjectProblemsView view(
        sharedResult({.resources = std::vector<std::string>{kLongProblem}}), [] {});
    view.show();
    processEvents();
    EXPECT_EQ(view.size(), QSize(420, 300));
    const std::vector<ProblemListView::ShownRow> rows = problemListIn(view)->shownRows();
    // One present field gives two rows: its title and its single problem.
    ASSERT_EQ(rows.size(), 2u);
    const QStringList& lines = rows.back().lines;
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the horizontal ellipsis, which ends the second line when the text is cut.
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
}

// Titles, bullets and texts keep off the sheet's edges, as far in as "Some issues found:".
TEST_F(SourceProjectProblemsViewTest, ProblemsKeepAMarginFromTheSheetsEdges) {
    SourceProjectProblemsView view(sharedResult(everyProblem()), [] {});
    view.show();
    processEvents();
    // The header label's left content margin is the inset that every title, bullet and text must
    // also keep.
    const int margin = view.findChild<QLabel*>()->contentsMargins().left();
    ASSERT_GT(margin, 0);
    ProblemListView& list = *problemListIn(view);
    const std::vector<ProblemListView::ShownRow> rows = readEveryRow(list);
    // Six titles and seven problems.
    ASSERT_EQ(rows.size(), 6u + 7u);
    for (const ProblemListView::ShownRow& row : rows) {
        for (const QRect& drawn : {row.textRect, row.bulletRect}) {
            if (drawn.isEmpty()) {
                continue;
            }
            // Row rects are in viewport coordinates; mapping them into the sheet lets them be
            // compared with the sheet's width.
            const QRect box(list.viewport()->mapTo(&view, drawn.topLeft()), drawn.size());
            EXPECT_GE(box.left(), margin) << row.text.toStdString();
            // right() is inclusive, so the last usable column is width - 1 - margin.
            EXPECT_LE(box.right(), view.width() - 1 - margin) << row.text.toStdString();
        }
    }
    renderAndKeep(view, "problems-sheet");
}

// However many problems there are, the sheet lays out only those that show: when it is made and
// shown, and at the end of the list, where the last problem shows.
TEST_F(SourceProjectProblemsViewTest, OfAHundredThousandProblemsOnlyThoseThatShowAreLaidOut) {
    const std::vector<std::string> problems = memberProblems(100000);
    SourceProjectProblemsView view(sharedResult({.resources = problems}), [] {});
    view.show();
    processEvents();
    ProblemListView& list = *problemListIn(view);
    // One title row plus one row per problem.
    ASSERT_EQ(list.rowCount(), problems.size() + 1);
    const std::size_t shown = list.shownRows().size();
    EXPECT_GT(shown, 3u);
    // The test expects no more rows laid out than are shown, so the rest of the hundred thousand
    // stay unmeasured.
    EXPECT_LE(list.rowsLaidOut(), shown);

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    const ProblemListView::ShownRow last = list.shownRows().back();
    // The last index equals the problem count because index 0 is the section title.
    EXPECT_EQ(last.index, problems.size());
    EXPECT_EQ(last.text.toStdString(), problems.back());
    EXPECT_TRUE(showsWhole(list, last));
    // The bound allows the screen at the top, the screen at the end, and one row more.
    EXPECT_LE(list.rowsLaidOut(), 2 * shown + 1);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.shownRows().front().index, 0u);
    renderAndKeep(view, "problems-sheet-many");
}

// A line, a turn of the wheel, moves what shows by exactly as much, also from the middle of a
// long list whose rows around are not laid out yet and are not as tall as the scroll bar takes
// them to be: nothing jumps.
TEST_F(SourceProjectProblemsViewTest, ScrollingMovesWhatShowsByTheStepTaken) {
    SourceProjectProblemsView view(sharedResult({.resources = memberProblems(2000, true)}), [] {});
    view.show();
    processEvents();
    ProblemListView& list = *problemListIn(view);
    QScrollBar* bar = list.verticalScrollBar();
    // Starting mid-list puts the view among rows that are not laid out yet.
    bar->setValue(bar->maximum() / 2);
    const int line = bar->singleStep();
    ASSERT_GT(line, 0);
    const auto turnWheel = [&](int notches) {
        const QPointF at = list.viewport()->rect().center();
        // 120 angle units make one wheel notch, and a positive delta scrolls up.
        QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list.viewport(), &wheel);
    };
    struct Step {
        const char* name;
        std::function<void()> take;
        int moved;
    };
    const int wheelLines = QApplication::wheelScrollLines();
    // moved is how far each row's top should shift. Scrolling up moves rows down on screen, so a
    // line up gives +line, and a notch moves wheelScrollLines lines.
    const std::vector<Step> steps = {
        {"line up", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, line},
        {"wheel up", [&] { turnWheel(1); }, wheelLines * line},
        {"line down", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, -line},
        {"wheel down", [&] { turnWheel(-1); }, -wheelLines * line},
    };
    // Repeating the steps for six rounds checks again around the same region after its rows have
    // been laid out.
    for (int round = 0; round < 6; ++round) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + " in round " + std::to_string(round));
            const std::map<std::size_t, int> before = rowTops(list);
            step.take();
            const std::map<std::size_t, int> after = rowTops(list);
            // Counting common rows catches a step that jumps so far that no row stays in view,
            // which the per-row check alone would pass.
            int common = 0;
            for (const auto& [index, top] : after) {
                if (before.contains(index)) {
                    ++common;
                    EXPECT_EQ(top - before.at(index), step.moved) << "row " << index;
                }
            }
            EXPECT_GT(common, 0);
        }
    }
}

// The problems sheet over the window at a desktop font larger than the default.
class LargeFontProblemsSheetTest : public LargeFontWindowTest {
protected:
    QDialog* showProblems() {
        // After accept("a"), the engine's validation-failed event carries three sections, one
        // holding the long problem and a short one.
        accept("a");
        engine_->projectValidatingFailedEvent()->send(
            sharedResult({.currency = "USD instead of EUR",
                          .resources = std::vector<std::string>{kLongProblem, "Bert: 10.0 / 12.0"},
                          .linkType = "Simple list"}));
        // The sheet comes up through the event loop, so events are pumped until sheet() returns
        // it, then once more so its layout settles.
        EXPECT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
        processEvents();
        return sheet();
    }

    // Every problem that shows is whole: its lines make up its text, none cut, each drawn (ink
    // in each line's band of `picture`, a rendering of `sheet`), in a row as tall as they are.
    // Answers how many problems it checked.
    static int expectShownProblemsWhole(QDialog& sheet) {
        // RGB32 lets pixelColor read plain colors for the contrast test.
        const QImage picture = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = sheet.palette().color(QPalette::Window);
        const ProblemListView& list = *problemListIn(sheet);
        // Each line of a row is taken to fill one lineSpacing band, counted down from the top of
        // textRect.
        const int lineSpacing = QFontMetrics(list.font()).lineSpacing();
        int problems = 0;
        for (const ProblemListView::ShownRow& row : list.shownRows()) {
            // Rows cut by the viewport's edge are skipped, since not all of their lines can be
            // checked.
            if (row.isTitle || !showsWhole(list, row)) {
                continue;
            }
            ++problems;
            SCOPED_TRACE(row.text.toStdString());
            // Joined with spaces and simplified, the wrapped lines must equal the text, so an
            // ellipsis or a dropped word fails this check.
            EXPECT_EQ(row.lines.join(' ').simplified().toStdString(),
                      row.text.simplified().toStdString())
                << "cut";
            // The row must be at least as tall as its lines, or the last line would overlap the
            // next row.
            EXPECT_GE(row.textRect.height(), row.lines.size() * lineSpacing);
            const QPoint origin = list.viewport()->mapTo(&sheet, row.textRect.topLeft());
            for (int line = 0; line < row.lines.size(); ++line) {
                int ink = 0;
                for (int y = origin.y() + line * lineSpacing;
                     y < origin.y() + (line + 1) * lineSpacing; ++y) {
                    for (int x = origin.x(); x < origin.x() + row.textRect.width(); ++x) {
                        const QColor pixel = picture.pixelColor(x, y);
                        // A pixel counts as ink when its WCAG contrast with the window color is
                        // above 3.
                        ink += wcagContrast(pixel, background) > 3 ? 1 : 0;
                    }
                }
                // More than ten ink pixels in a band means the line was actually painted there.
                EXPECT_GT(ink, 10) << "line " << line << " is not drawn";
            }
        }
        return problems;
    }

    static void expectEveryProblemWhole(QDialog& sheet) {
        // Four problems, counting currency, the long member, Bert and the link type, must all show
        // whole at once.
        EXPECT_EQ(expectShownProblemsWhole(sheet), 4);
    }
};

TEST_P(LargeFontProblemsSheetTest, TheSheetGrowsWithinTheScreenAndProblemsWrapWhole) {
    QDialog* problems = showProblems();
    ASSERT_NE(problems, nullptr);
    EXPECT_GT(problems->width(), 420);
    EXPECT_GT(problems->height(), 300);
    // The sheet is larger than at the default font, yet its frame stays within the screen's
    // available area.
    EXPECT_TRUE(window().screen()->availableGeometry().contains(problems->frameGeometry()));
    expectEveryProblemWhole(*problems);
    keepPicture(problems->grab().toImage(), "problems-sheet-" + std::to_string(GetParam()) + "pt");
}

// Made wider by the user, the sheet lays its problems out again on fewer lines.
TEST_P(LargeFontProblemsSheetTest, AWidenedSheetReflows) {
    QDialog* problems = showProblems();
    ASSERT_NE(problems, nullptr);
    // Returns the long problem's wrapped lines from the shown rows, or an empty list when it does
    // not show.
    const auto longest = [&] {
        for (const ProblemListView::ShownRow& row : problemListIn(*problems)->shownRows()) {
            if (row.text == QString::fromStdString(kLongProblem)) {
                return row.lines;
            }
        }
        return QStringList();
    };
    const qsizetype linesBefore = longest().size();
    // The text must wrap first, so that widening has lines to save.
    ASSERT_GT(linesBefore, 1);
    // 300 pixels more width is added by hand, as a user would drag it.
    problems->resize(problems->width() + 300, problems->height());
    processEvents();
    EXPECT_LT(longest().size(), linesBefore);
    expectEveryProblemWhole(*problems);
    keepPicture(problems->grab().toImage(),
                "problems-sheet-" + std::to_string(GetParam()) + "pt-widened");
}

// However many problems there are, the sheet grows within the screen laying out only those that
// show, every one shows whole once scrolled to, down to the last, and a widened sheet lays out
// again only those it shows.
TEST_P(LargeFontProblemsSheetTest, OfAHundredThousandProblemsTheLastShowsWholeAtTheEnd) {
    const std::vector<std::string> many = memberProblems(100000);
    accept("a");
    engine_->projectValidatingFailedEvent()->send(sharedResult({.resources = many}));
    ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
    processEvents();
    QDialog& problems = *sheet();
    // Even a hundred thousand problems must not push the sheet past the screen.
    EXPECT_TRUE(window().screen()->availableGeometry().contains(problems.frameGeometry()));
    ProblemListView& list = *problemListIn(problems);
    const std::size_t shown = list.shownRows().size();
    // As at the default font, only the rows that show are expected to be laid out.
    EXPECT_LE(list.rowsLaidOut(), shown);

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_End);
    processEvents();
    const ProblemListView::ShownRow last = list.shownRows().back();
    EXPECT_EQ(last.index, many.size());
    EXPECT_TRUE(showsWhole(list, last));
    // Every problem is the long text, so at these fonts the last one wraps to more than one line.
    EXPECT_GT(last.lines.size(), 1);
    EXPECT_GT(expectShownProblemsWhole(problems), 0);
    // The bound allows the first screen and the end screen, plus one row.
    EXPECT_LE(list.rowsLaidOut(), 2 * shown + 1);
    keepPicture(problems.grab().toImage(),
                "problems-sheet-" + std::to_string(GetParam()) + "pt-end");

    problems.resize(problems.width() + 200, problems.height());
    processEvents();
    // Widening re-lays out only the rows that show, and the view stays at the last problem.
    EXPECT_LE(list.rowsLaidOut(), list.shownRows().size());
    EXPECT_EQ(list.shownRows().back().index, many.size());
    EXPECT_GT(expectShownProblemsWhole(problems), 0);
}

// Each test of the fixture runs at 12 and 14 points, and each run is named by its size, such as
// "12pt".
INSTANTIATE_TEST_SUITE_P(Points, LargeFontProblemsSheetTest, testing::Values(12, 14),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "pt";
                         });

}  // namespace
