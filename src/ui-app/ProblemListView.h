#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>
#include <QStringList>

#include "ui-app/SourceProjectProblemsView.h"

// The scrolling list of the problems sheet: each section's title, 15 below what is above it, in
// LxColor::secondaryLabel() made to read on the sheet; under it the section's problems, each the
// bullet "・" and, 2 to its right, the problem's text wrapped within the list's width, 3 above
// and below. Everything keeps 8 from the list's sides. A problem shows on at most the lines of
// the limit set, cut with "…", or on as many as it needs. No frame; the kit's focus ring while it
// has the keyboard focus; the arrow keys, Page Up and Down, Home and End scroll it.
//
// Any number of problems costs about the same to show: a row is laid out (its text broken into
// lines) only when it comes into view, and laid out again only then after the width, the font
// or the line limit changed. For the scroll bar a row not laid out yet counts as one line; the
// bar is corrected as rows come into view, and what shows never moves for it. Main thread only.
//
// The sections are those of `result` (problemSections()); their texts are not copied but shown
// where the result holds them, and the list keeps the result for as long as it lives. A null
// result shows no section.
//
// Example:
//   auto* list = new ProblemListView(state->value().value_or(nullptr));
//   list->setProblemLineLimit(2);
class ProblemListView final : public QAbstractScrollArea {
public:
    explicit ProblemListView(std::shared_ptr<const CombineSource::ValidationResult> result,
                             QWidget* parent = nullptr);

    // At most `maximumLines` lines a problem from now on, else as many as it needs.
    void setProblemLineLimit(std::optional<int> maximumLines);

    // The height of all rows in a list `width` wide, or `limit` when they need more: only the
    // rows within `limit` are laid out.
    int rowsHeight(int width, int limit) const;

    // A row as it shows now, in the viewport's coordinates.
    struct ShownRow {
        // Counted from the first title, 0.
        std::size_t index = 0;
        bool isTitle = false;
        // The title, or the problem's text whole.
        QString text;
        // A problem's text where the list's result holds it; empty for a title.
        std::string_view problem;
        // The lines drawn of it, in `textRect`, one under the other.
        QStringList lines;
        QRect textRect;
        // Where a problem's bullet is drawn; empty for a title.
        QRect bulletRect;
    };
    // The rows that show now, whole or in part, top to bottom.
    std::vector<ShownRow> shownRows() const;

    // The bullet before each problem.
    static QString bullet();

    std::size_t rowCount() const { return rowCount_; }
    // How many problems are laid out for the width, the font and the line limit of the moment.
    std::size_t rowsLaidOut() const { return laidOut_.lines.size(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A section's title, or one of its problems.
    struct Row {
        std::size_t section = 0;
        std::optional<std::size_t> problem;
    };
    // The rows at the width, the font and the line limit of the moment; filled as rows come into
    // view.
    struct LaidOut {
        int textWidth = 0;
        int lineSpacing = 0;
        int ascent = 0;
        int bulletWidth = 0;
        // The lines of each problem laid out, by row.
        std::unordered_map<std::size_t, QStringList> lines;
        // Each row's height: a laid-out problem's own, one line for the others.
        std::vector<int> heights;
        std::int64_t totalHeight = 0;
    };

    Row rowAt(std::size_t row) const;
    // The problem of `row` as the result holds it; empty for a title.
    std::string_view problem(const Row& row) const;
    QString text(const Row& row) const;
    int problemTextWidth(int listWidth, int bulletWidth) const;
    QStringList problemLines(const Row& row, int textWidth) const;
    int titleHeight(int lineSpacing) const;
    int problemHeight(int lines, int lineSpacing) const;
    // The height of `row`, which is laid out first if it is a problem not laid out yet.
    int rowHeight(std::size_t row) const;
    std::int64_t positionOf(std::size_t row) const;

    // Lays the rows out afresh for the viewport's width and the font of the moment, keeping the
    // row at the top where it is.
    void layOutAnew();
    // Moves what shows by `delta` (down when positive), laying out the rows it passes.
    void scrollBy(int delta);
    // Shows from where `position` lies by the rows' heights as known now.
    void scrollTo(std::int64_t position);
    // The rows from the top row on fill the viewport, or the list is scrolled up until they do.
    void keepViewportFilled();
    // The scroll bar's range and value for what shows.
    void updateScrollBar();

    // The owner of the texts `sections_` views: the list holds it as long as it holds them. A
    // refusal from the engine frees its texts in the background, wherever the list goes.
    std::shared_ptr<const CombineSource::ValidationResult> result_;
    std::vector<ProblemSection> sections_;
    // The row of each section's title.
    std::vector<std::size_t> titleRows_;
    std::size_t rowCount_ = 0;
    std::optional<int> lineLimit_;
    // Laid out as rows come into view, also from const members.
    mutable LaidOut laidOut_;
    // What shows: the row at the top, and how much of it lies above the viewport.
    std::size_t topRow_ = 0;
    int topOffset_ = 0;
    // Set while the scroll bar is made to follow what shows.
    bool followingScrollBar_ = false;
};
