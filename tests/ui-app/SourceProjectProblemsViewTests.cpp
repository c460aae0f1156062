#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "app/manager/CombineSource.h"
#include "support/DrawnContrast.h"
#include "support/QtApplicationTest.h"
#include "ui-app/LargeFontWindowTest.h"
#include "ui-app/LineLimitedLabel.h"
#include "ui-app/MainWindowTest.h"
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
        SCOPED_TRACE(row.name);
        EXPECT_EQ(problemSections(row.result), row.expected);
    }
}

TEST_F(SourceProjectProblemsViewTest, TheSheetShowsEveryProblemVerbatimAndCloseOnlyDismisses) {
    Result result = everyProblem();
    result.currency = "<b>USD</b>";
    int dismissals = 0;
    SourceProjectProblemsView view(result, [&] { ++dismissals; });
    view.show();

    EXPECT_EQ(view.size(), QSize(420, 300));
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        texts << label->text();
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(texts.contains("Some issues found:"));
    EXPECT_TRUE(texts.contains("DAILY WORKING HOURs"));
    EXPECT_EQ(texts.count(QString::fromUtf8("・")), 7);
    QStringList problems;
    for (const LineLimitedLabel* label : descendants<LineLimitedLabel>(view)) {
        problems << label->text();
    }
    EXPECT_EQ(problems.first(), "<b>USD</b>");
    EXPECT_EQ(problems.size(), 7);
    renderAndKeep(view, "problems-sheet");

    auto* close = view.findChild<QPushButton*>("problemsCloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
}

// At the default font the sheet keeps its size, and a problem longer than two lines is cut.
TEST_F(SourceProjectProblemsViewTest, AtTheDefaultFontALongProblemIsCutAtTwoLines) {
    SourceProjectProblemsView view(Result{.resources = std::vector<std::string>{kLongProblem}},
                                   [] {});
    view.show();
    processEvents();
    EXPECT_EQ(view.size(), QSize(420, 300));
    const std::vector<LineLimitedLabel*> texts = descendants<LineLimitedLabel>(view);
    ASSERT_EQ(texts.size(), 1u);
    const QStringList lines = texts.front()->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
}

// Titles, bullets and texts keep off the sheet's edges, as far in as "Some issues found:".
TEST_F(SourceProjectProblemsViewTest, ProblemsKeepAMarginFromTheSheetsEdges) {
    SourceProjectProblemsView view(everyProblem(), [] {});
    view.show();
    processEvents();
    const int margin = view.findChild<QLabel*>()->contentsMargins().left();
    ASSERT_GT(margin, 0);
    const std::vector<QWidget*> shown = [&] {
        std::vector<QWidget*> widgets;
        for (auto* section : descendants<SourceProjectProblemsSectionView>(view)) {
            widgets.push_back(section->findChild<QLabel*>());
        }
        for (auto* row : descendants<SourceProjectProblemsRowView>(view)) {
            widgets.push_back(row->findChild<QLabel*>());
            widgets.push_back(descendants<LineLimitedLabel>(*row).front());
        }
        return widgets;
    }();
    ASSERT_EQ(shown.size(), 6u + 7u * 2u);
    for (const QWidget* widget : shown) {
        const QRect box(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        EXPECT_GE(box.left(), margin) << widget->metaObject()->className();
        EXPECT_LE(box.right(), view.width() - 1 - margin) << widget->metaObject()->className();
    }
    renderAndKeep(view, "problems-sheet");
}

// The problems sheet over the window at a desktop font larger than the default.
class LargeFontProblemsSheetTest : public LargeFontWindowTest {
protected:
    QDialog* showProblems() {
        accept("a");
        engine_->projectValidatingFailedEvent()->send(
            Result{.currency = "USD instead of EUR",
                   .resources = std::vector<std::string>{kLongProblem, "Bert: 10.0 / 12.0"},
                   .linkType = "Simple list"});
        EXPECT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
        processEvents();
        return sheet();
    }

    // Every problem shows whole: its lines make up its text, none cut, each drawn (ink in
    // each line's band of `picture`, a rendering of `sheet`), on a label as tall as they are.
    static void expectEveryProblemWhole(QDialog& sheet) {
        const QImage picture = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = sheet.palette().color(QPalette::Window);
        const std::vector<LineLimitedLabel*> texts = descendants<LineLimitedLabel>(sheet);
        ASSERT_EQ(texts.size(), 4u);
        for (const LineLimitedLabel* text : texts) {
            SCOPED_TRACE(text->text().toStdString());
            const QStringList lines = text->shownLines();
            EXPECT_EQ(lines.join(' ').simplified().toStdString(),
                      text->text().simplified().toStdString())
                << "cut";
            const int lineSpacing = QFontMetrics(text->font()).lineSpacing();
            EXPECT_GE(text->height(), lines.size() * lineSpacing);
            const QPoint origin = text->mapTo(&sheet, QPoint(0, 0));
            for (int line = 0; line < lines.size(); ++line) {
                int ink = 0;
                for (int y = origin.y() + line * lineSpacing;
                     y < origin.y() + (line + 1) * lineSpacing; ++y) {
                    for (int x = origin.x(); x < origin.x() + text->width(); ++x) {
                        const QColor pixel = picture.pixelColor(x, y);
                        ink += wcagContrast(pixel, background) > 3 ? 1 : 0;
                    }
                }
                EXPECT_GT(ink, 10) << "line " << line << " is not drawn";
            }
        }
    }
};

TEST_P(LargeFontProblemsSheetTest, TheSheetGrowsWithinTheScreenAndProblemsWrapWhole) {
    QDialog* problems = showProblems();
    ASSERT_NE(problems, nullptr);
    EXPECT_GT(problems->width(), 420);
    EXPECT_GT(problems->height(), 300);
    EXPECT_TRUE(window().screen()->availableGeometry().contains(problems->frameGeometry()));
    expectEveryProblemWhole(*problems);
    keepPicture(problems->grab().toImage(), "problems-sheet-" + std::to_string(GetParam()) + "pt");
}

// Made wider by the user, the sheet lays its problems out again on fewer lines.
TEST_P(LargeFontProblemsSheetTest, AWidenedSheetReflows) {
    QDialog* problems = showProblems();
    ASSERT_NE(problems, nullptr);
    const auto longest = [&] {
        for (LineLimitedLabel* text : descendants<LineLimitedLabel>(*problems)) {
            if (text->text() == QString::fromStdString(kLongProblem)) {
                return text;
            }
        }
        return static_cast<LineLimitedLabel*>(nullptr);
    };
    ASSERT_NE(longest(), nullptr);
    const qsizetype linesBefore = longest()->shownLines().size();
    problems->resize(problems->width() + 300, problems->height());
    processEvents();
    EXPECT_LT(longest()->shownLines().size(), linesBefore);
    expectEveryProblemWhole(*problems);
    keepPicture(problems->grab().toImage(),
                "problems-sheet-" + std::to_string(GetParam()) + "pt-widened");
}

INSTANTIATE_TEST_SUITE_P(Points, LargeFontProblemsSheetTest, testing::Values(12, 14),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "pt";
                         });

}  // namespace
