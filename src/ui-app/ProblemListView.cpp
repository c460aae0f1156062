/*
 * Draws a validation result as one flat list of section titles and bulleted problems. Rows are
 * numbered across all sections, and titleRows_ holds each title's row so that rowAt can map any
 * row back to its section and problem. Every row starts with an estimated height (one line for a
 * problem), and rowHeight swaps in the wrapped height the first time a row is reached, correcting
 * the total. The view's place is a top row plus a pixel offset into it. updateScrollBar derives
 * the bar from the heights known so far, and a new width, font or line limit lays everything out
 * again.
 */
#include "ui-app/ProblemListView.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "ui-app/LineLimitedLabel.h"
#include "ui-app/PaneScrollBar.h"
#include "ui-app/ViewStyle.h"
#include "ui-kit/LxColor.h"
#include "ui-kit/LxFocusRing.h"

namespace {

constexpr int kSideMargin = 8;
constexpr int kSectionTopPadding = 15;
constexpr int kRowPadding = 3;
constexpr int kBulletSpacing = 2;

int clampedToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

ProblemListView::ProblemListView(std::shared_ptr<const CombineSource::ValidationResult> result,
                                 QWidget* parent)
    : QAbstractScrollArea(parent),
      result_(std::move(result)),
      sections_(result_ ? problemSections(*result_) : std::vector<ProblemSection>()) {
    setObjectName("problemList");
    // Sections with 2 and 3 problems give titleRows_ {0, 3} and rowCount_ 7.
    for (const ProblemSection& section : sections_) {
        titleRows_.push_back(rowCount_);
        rowCount_ += 1 + section.problems.size();
    }
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new PaneScrollBar(Qt::Vertical));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The style draws no focus frame around a frameless area.
    lx::showFocusRing(this);
    // Must follow the loop, since layOutAnew sizes its height table from rowCount_ and titleRows_.
    layOutAnew();
}

QString ProblemListView::bullet() {
    return QCoreApplication::translate("SourceProjectProblemsView", "・");
}

// An unchanged limit keeps the lines already laid out. Any other limit drops them all, because
// each row's wrapping depends on it.
void ProblemListView::setProblemLineLimit(std::optional<int> maximumLines) {
    if (maximumLines == lineLimit_) {
        return;
    }
    lineLimit_ = maximumLines;
    layOutAnew();
}

// upper_bound finds the first title after row, and the one before it is the row's own title. With
// titleRows_ {0, 3}, row 5 gives section 1, problem 1, and row 3 gives section 1 with no problem.
// This needs row < rowCount_.
ProblemListView::Row ProblemListView::rowAt(std::size_t row) const {
    const auto title = std::prev(std::upper_bound(titleRows_.begin(), titleRows_.end(), row));
    const auto section = static_cast<std::size_t>(title - titleRows_.begin());
    if (row == *title) {
        return {section, std::nullopt};
    }
    return {section, row - *title - 1};
}

std::string_view ProblemListView::problem(const Row& row) const {
    return row.problem ? sections_[row.section].problems[*row.problem] : std::string_view();
}

QString ProblemListView::text(const Row& row) const {
    if (!row.problem) {
        return QString::fromStdString(sections_[row.section].title);
    }
    const std::string_view text = problem(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The room left for a problem's text after the margins, bullet and spacing, never below 1. A width
// of 300 with a 12 px bullet gives 300 - 16 - 12 - 2 = 270.
int ProblemListView::problemTextWidth(int listWidth, int bulletWidth) const {
    return std::max(1, listWidth - 2 * kSideMargin - bulletWidth - kBulletSpacing);
}

// Without a limit, the line count is unbounded and nothing is elided. With a limit, the last line
// is elided at the right.
QStringList ProblemListView::problemLines(const Row& row, int textWidth) const {
    return lineLimitedText(text(row), font(), textWidth,
                           lineLimit_.value_or(std::numeric_limits<int>::max()),
                           lineLimit_ ? Qt::ElideRight : Qt::ElideNone);
}

int ProblemListView::titleHeight(int lineSpacing) const {
    return kSectionTopPadding + lineSpacing;
}

int ProblemListView::problemHeight(int lines, int lineSpacing) const {
    return kRowPadding + lines * lineSpacing + kRowPadding;
}

// A title is one line; a problem's lines are known once it is laid out.
int ProblemListView::rowHeight(std::size_t row) const {
    // laidOut_ is a cache that this const path fills in as rows are measured.
    LaidOut& laidOut = laidOut_;
    const Row shown = rowAt(row);
    if (!shown.problem || laidOut.lines.contains(row)) {
        return laidOut.heights[row];
    }
    // The estimate is replaced by the measured height, and the total moves by the difference. With
    // a line spacing of 16, a problem estimated at 22 that wraps to three lines becomes 54, adding
    // 32.
    const QStringList& lines =
        laidOut.lines.emplace(row, problemLines(shown, laidOut.textWidth)).first->second;
    const int height = problemHeight(static_cast<int>(lines.size()), laidOut.lineSpacing);
    laidOut.totalHeight += height - laidOut.heights[row];
    laidOut.heights[row] = height;
    return height;
}

// Sums the known heights of the rows before row, so positionOf(rowCount_) is the whole list's
// height.
std::int64_t ProblemListView::positionOf(std::size_t row) const {
    return std::accumulate(laidOut_.heights.begin(),
                           laidOut_.heights.begin() + static_cast<std::ptrdiff_t>(row),
                           std::int64_t{0});
}

// Measures the rows at a given width, stopping once limit is reached and never returning more than
// limit. At the width already laid out, it uses and fills the cache. At any other width, it
// measures without touching the cache.
int ProblemListView::rowsHeight(int width, int limit) const {
    const QFontMetrics metrics(font());
    const int textWidth = problemTextWidth(width, metrics.horizontalAdvance(bullet()));
    const bool laidOutAlready = textWidth == laidOut_.textWidth;
    std::int64_t height = 0;
    for (std::size_t row = 0; row < rowCount_ && height < limit; ++row) {
        const Row shown = rowAt(row);
        if (laidOutAlready) {
            height += rowHeight(row);
        } else if (shown.problem) {
            height += problemHeight(static_cast<int>(problemLines(shown, textWidth).size()),
                                    metrics.lineSpacing());
        } else {
            height += titleHeight(metrics.lineSpacing());
        }
    }
    return static_cast<int>(std::min<std::int64_t>(height, limit));
}

// Collects the rows reaching into the viewport, starting topOffset_ above it. Calling rowHeight
// first makes sure a problem's lines are in the cache before at() reads them.
std::vector<ProblemListView::ShownRow> ProblemListView::shownRows() const {
    std::vector<ShownRow> shown;
    const QFontMetrics metrics(font());
    const int bottom = viewport()->height();
    int top = -topOffset_;
    for (std::size_t row = topRow_; row < rowCount_ && top < bottom; ++row) {
        const int height = rowHeight(row);
        const Row shownRow = rowAt(row);
        ShownRow item;
        item.index = row;
        item.text = text(shownRow);
        item.problem = problem(shownRow);
        if (shownRow.problem) {
            const int textLeft = kSideMargin + laidOut_.bulletWidth + kBulletSpacing;
            item.lines = laidOut_.lines.at(row);
            item.bulletRect =
                QRect(kSideMargin, top + kRowPadding, laidOut_.bulletWidth, laidOut_.lineSpacing);
            item.textRect = QRect(textLeft, top + kRowPadding, laidOut_.textWidth,
                                  static_cast<int>(item.lines.size()) * laidOut_.lineSpacing);
        } else {
            item.isTitle = true;
            item.lines = QStringList{item.text};
            // A title sits kSectionTopPadding below its row's top, so the padding separates it
            // from the section above.
            item.textRect = QRect(kSideMargin, top + kSectionTopPadding,
                                  metrics.horizontalAdvance(item.text), laidOut_.lineSpacing);
        }
        shown.push_back(std::move(item));
        top += height;
    }
    return shown;
}

// Titles and problems keep their room beside the scroll bar; a problem's text can wrap, a title
// cannot.
QSize ProblemListView::minimumSizeHint() const {
    // A problem needs at least room for a bullet and a short elided text, since only titles cannot
    // wrap.
    const QFontMetrics metrics(font());
    int widest = metrics.horizontalAdvance(bullet()) + kBulletSpacing +
                 metrics.horizontalAdvance(QStringLiteral("M…M"));
    for (const ProblemSection& section : sections_) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(section.title)));
    }
    return {2 * kSideMargin + widest + verticalScrollBar()->sizeHint().width(),
            QAbstractScrollArea::minimumSizeHint().height()};
}

void ProblemListView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QColor textColor = palette().color(QPalette::WindowText);
    const QColor titleColor =
        lx::readableTextColor(LxColor::secondaryLabel(), lx::sheetBackground(this));
    const int ascent = laidOut_.ascent;
    const int lineSpacing = laidOut_.lineSpacing;
    for (const ShownRow& row : shownRows()) {
        painter.setPen(row.isTitle ? titleColor : textColor);
        if (!row.isTitle) {
            painter.drawText(QPointF(row.bulletRect.left(), row.bulletRect.top() + ascent),
                             bullet());
        }
        int top = row.textRect.top();
        for (const QString& line : row.lines) {
            painter.drawText(QPointF(row.textRect.left(), top + ascent), line);
            top += lineSpacing;
        }
    }
}

// Only a new width lays the rows out again; a new height shows more or fewer of them.
void ProblemListView::resizeEvent(QResizeEvent* /*event*/) {
    // The cached bullet width stands in for the font's. A font change lays the rows out anew
    // through changeEvent anyway.
    if (problemTextWidth(viewport()->width(), laidOut_.bulletWidth) != laidOut_.textWidth) {
        layOutAnew();
        return;
    }
    keepViewportFilled();
    updateScrollBar();
}

// The scroll bar moved by the user: a step, a page or the wheel moves what shows by as much; a
// longer way (the handle dragged far) goes where the rows' known heights put it. Either end of
// the bar is the end of the list, whatever the rows not laid out yet turn out to need.
void ProblemListView::scrollContentsBy(int /*dx*/, int dy) {
    // Ignores the value changes that updateScrollBar makes itself, which would otherwise move the
    // view a second time.
    if (followingScrollBar_) {
        return;
    }
    const QScrollBar& bar = *verticalScrollBar();
    // The maximum counts as the end only when the range is not empty. The last row is put at the
    // top, and keepViewportFilled then pulls the view back so that this row ends at the bottom.
    if (bar.value() == bar.maximum() && bar.value() > bar.minimum()) {
        topRow_ = rowCount_ == 0 ? 0 : rowCount_ - 1;
        topOffset_ = 0;
    } else if (bar.value() == bar.minimum()) {
        topRow_ = 0;
        topOffset_ = 0;
    } else if (std::abs(dy) <= viewport()->height()) {
        scrollBy(-dy);
    } else {
        scrollTo(bar.value());
    }
    keepViewportFilled();
    updateScrollBar();
    viewport()->update();
}

void ProblemListView::keyPressEvent(QKeyEvent* event) {
    if (!scrollHomeOrEnd(*verticalScrollBar(), *event)) {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ProblemListView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layOutAnew();
        updateGeometry();
    }
}

// Resets every measurement: problems go back to the one-line estimate, titles get their fixed
// height, and the cached lines are dropped. The top row is kept, with its offset clamped inside
// it.
void ProblemListView::layOutAnew() {
    const QFontMetrics metrics(font());
    LaidOut& laidOut = laidOut_;
    laidOut.lineSpacing = metrics.lineSpacing();
    laidOut.ascent = metrics.ascent();
    laidOut.bulletWidth = metrics.horizontalAdvance(bullet());
    laidOut.textWidth = problemTextWidth(viewport()->width(), laidOut.bulletWidth);
    laidOut.lines.clear();
    laidOut.heights.assign(rowCount_, problemHeight(1, laidOut.lineSpacing));
    for (const std::size_t title : titleRows_) {
        laidOut.heights[title] = titleHeight(laidOut.lineSpacing);
    }
    laidOut.totalHeight = positionOf(rowCount_);
    if (topRow_ < rowCount_) {
        topOffset_ = std::min(topOffset_, rowHeight(topRow_) - 1);
    }
    keepViewportFilled();
    updateScrollBar();
    viewport()->update();
}

// Moves the view by delta pixels, measuring rows as it passes them. Going down, it stops inside
// the last row. With an offset of 5 in a 22 px row and a delta of 30, 17 px remain below, so the
// next row is entered with 13 to go.
void ProblemListView::scrollBy(int delta) {
    if (rowCount_ == 0) {
        return;
    }
    while (delta > 0) {
        const int below = rowHeight(topRow_) - topOffset_;
        if (delta < below || topRow_ + 1 == rowCount_) {
            topOffset_ = std::min(topOffset_ + delta, rowHeight(topRow_) - 1);
            return;
        }
        delta -= below;
        ++topRow_;
        topOffset_ = 0;
    }
    while (delta < 0) {
        if (topOffset_ + delta >= 0) {
            topOffset_ += delta;
            return;
        }
        if (topRow_ == 0) {
            topOffset_ = 0;
            return;
        }
        // Going up uses the current offset first, then lands at the bottom of the row above.
        delta += topOffset_;
        --topRow_;
        topOffset_ = rowHeight(topRow_);
    }
}

// Walks the known heights to an absolute position. Rows not reached yet still count with their
// estimates.
void ProblemListView::scrollTo(std::int64_t position) {
    topRow_ = 0;
    topOffset_ = 0;
    if (rowCount_ == 0) {
        return;
    }
    std::int64_t top = 0;
    while (topRow_ + 1 < rowCount_ && top + laidOut_.heights[topRow_] <= position) {
        top += laidOut_.heights[topRow_];
        ++topRow_;
    }
    topOffset_ =
        static_cast<int>(std::clamp<std::int64_t>(position - top, 0, rowHeight(topRow_) - 1));
}

// If the rows end above the viewport's bottom, scrolls back up by the gap. With too few rows to
// fill the viewport, scrollBy stops at the top.
void ProblemListView::keepViewportFilled() {
    const int height = viewport()->height();
    std::int64_t bottom = -topOffset_;
    for (std::size_t row = topRow_; row < rowCount_ && bottom < height; ++row) {
        bottom += rowHeight(row);
    }
    if (bottom < height) {
        scrollBy(static_cast<int>(bottom - height));
    }
}

void ProblemListView::updateScrollBar() {
    // While the bar is being set, followingScrollBar_ is on, so the scrollContentsBy calls this
    // triggers are ignored.
    const QScopedValueRollback<bool> following(followingScrollBar_, true);
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // The range comes from the total known so far, so it can grow as rows get measured, and it is
    // clamped into int.
    bar->setRange(0, clampedToInt(laidOut_.totalHeight - page));
    bar->setPageStep(page);
    bar->setSingleStep(laidOut_.lineSpacing);
    bar->setValue(clampedToInt(positionOf(topRow_) + topOffset_));
}
