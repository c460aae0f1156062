/*
 * Lays out a plain-text label by hand: lineLimitedText wraps the text with Qt's text layout and
 * cuts the last allowed line, and the widget asks it for the lines at a width to answer its size
 * hints, its height for a width and its painting. Changes to the text, the line limit or the font
 * invalidate the geometry; alignment only repaints.
 */
#include "ui-app/LineLimitedLabel.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The text layout ends a line at a Unicode line separator, so each line break in the text starts a
// new line.
QString withLineSeparators(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The cut rest is measured as a single line, so its separators become blanks.
QString onOneLine(QString text) {
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text;
}

}  // namespace

// Qt's text layout breaks the lines; only the last allowed line is cut by hand, because the
// layout knows nothing of a line limit.
QStringList lineLimitedText(const QString& text, const QFont& font, int width, int maximumLines,
                            Qt::TextElideMode elideMode) {
    const QString separated = withLineSeparators(text);
    const QFontMetrics metrics(font);
    QTextLayout layout(separated, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // With a limit of 2, the second line built takes everything from its start to the end, cut
        // at the width if longer; with a limit of 1 the whole text is cut on one line. A limit
        // below 1 counts as 1.
        if (lines.size() == std::max(1, maximumLines) - 1) {
            lines << metrics.elidedText(onOneLine(separated.mid(line.textStart())), elideMode,
                                        width);
            break;
        }
        line.setLineWidth(width);
        // The blank where a line wraps belongs to neither line.
        QString shown = separated.mid(line.textStart(), line.textLength());
        // A line that ends at a separator would otherwise carry it.
        shown.remove(QChar::LineSeparator);
        while (shown.endsWith(QLatin1Char(' '))) {
            shown.chop(1);
        }
        lines << shown;
    }
    layout.endLayout();
    // At least one line, so an empty text is still one line high.
    if (lines.isEmpty()) {
        lines << QString();
    }
    return lines;
}

LineLimitedLabel::LineLimitedLabel(const QString& text, int maximumLines,
                                   Qt::TextElideMode elideMode, QWidget* parent)
    : QWidget(parent),
      text_(text),
      maximumLines_(std::max(1, maximumLines)),
      elideMode_(elideMode) {
    // Height-for-width lets the surrounding layout give the label as many rows as its text needs
    // at the width it gets.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setText(const QString& text) {
    text_ = text;
    // The hints depend on the text, so the layout is told to ask again.
    updateGeometry();
    update();
}

void LineLimitedLabel::setLineLimit(int maximumLines, Qt::TextElideMode elideMode) {
    maximumLines_ = std::max(1, maximumLines);
    elideMode_ = elideMode;
    updateGeometry();
    update();
}

void LineLimitedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QStringList LineLimitedLabel::shownLines(int width) const {
    return lineLimitedText(text_, font(), width < 0 ? this->width() : width, maximumLines_,
                           elideMode_);
}

// The widest line as written, unwrapped, and the height those lines take at that width.
QSize LineLimitedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : text_.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return {widest, heightForWidth(widest)};
}

// Narrow enough to give way to the layout around it: the text wraps or is cut instead.
QSize LineLimitedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("M…M")), metrics.lineSpacing()};
}

int LineLimitedLabel::heightForWidth(int width) const {
    return static_cast<int>(shownLines(width).size()) * QFontMetrics(font()).lineSpacing();
}

void LineLimitedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    int top = 0;
    const bool centred = alignment_.testFlag(Qt::AlignHCenter);
    for (const QString& line : shownLines()) {
        // A centred line is shifted by half the room it leaves; each baseline sits one ascent
        // below its line's top.
        const int left = centred ? (width() - metrics.horizontalAdvance(line)) / 2 : 0;
        painter.drawText(QPointF(left, top + metrics.ascent()), line);
        top += metrics.lineSpacing();
    }
}

void LineLimitedLabel::changeEvent(QEvent* event) {
    // Metrics change with the font, and the size hints with them.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
