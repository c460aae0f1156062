/*
 * Builds the two kinds of line in the output profile pane: a titled row, with an optional
 * word-wrapped title label of optional fixed width, its content beside it and a background in the
 * system fill; and a segment heading, a secondary-coloured title held at the left. contentSpacing
 * gives the gap a row's box layout puts between title and content, which the team view reuses to
 * line its drawn rows up with these.
 */
#include "ui-app/OutputProfileRowView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "ui-app/ViewStyle.h"
#include "ui-kit/LxColor.h"

namespace {

constexpr int kSegmentHorizontalPadding = 6;
constexpr int kSegmentVerticalPadding = 2;

}  // namespace

OutputProfileRowView::OutputProfileRowView(const std::optional<QString>& title,
                                           std::optional<int> titleWidth, QWidget* content,
                                           QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding,
                               kVerticalPadding);
    if (title) {
        QLabel* label = lx::verbatimLabel(*title);
        label->setWordWrap(true);
        if (titleWidth) {
            label->setFixedWidth(*titleWidth);
        }
        layout->addWidget(label);
    }
    // Content that may expand horizontally takes all the spare width; other content keeps its size
    // hint, and a stretch after it holds it against the title or the left margin.
    if (content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) {
        layout->addWidget(content, 1);
    } else {
        layout->addWidget(content);
        layout->addStretch(1);
    }
}

// As a box layout without a spacing of its own asks the style: one spacing for the layout, or,
// where the style leaves that open, the spacing between two labels.
int OutputProfileRowView::contentSpacing(const QWidget& widget) {
    QStyle* style = widget.style();
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &widget);
    if (spacing >= 0) {
        return spacing;
    }
    // A negative combined spacing is clamped to zero.
    return std::max(
        0, style->combinedLayoutSpacing(QSizePolicy::Label, QSizePolicy::Label, Qt::Horizontal,
                                        nullptr, const_cast<QWidget*>(&widget)));
}

void OutputProfileRowView::paintEvent(QPaintEvent* /*event*/) {
    // The whole rect is filled, not only the region the event asks to repaint.
    QPainter(this).fillRect(rect(), LxColor::systemFill());
}

OutputProfileSegmentView::OutputProfileSegmentView(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSegmentHorizontalPadding, kSegmentVerticalPadding,
                               kSegmentHorizontalPadding, kSegmentVerticalPadding);
    QLabel* label = lx::verbatimLabel(title);
    lx::followTextColor(label, [] {
        return lx::readableTextColor(LxColor::secondaryLabel(), LxColor::systemBackground());
    });
    layout->addWidget(label);
    layout->addStretch(1);
}
