#pragma once

#include <map>
#include <string>
#include <vector>

#include <QRect>
#include <QScrollBar>
#include <QWidget>

#include "support/DrawnContrast.h"
#include "ui-app/ProblemListView.h"
#include "ui-app/ViewTestSupport.h"

// Helpers of the tests that read the problems sheet's list, which draws its rows itself.

// The list of problems under `view`; null when there is none.
inline ProblemListView* problemListIn(const QObject& view) {
    const std::vector<ProblemListView*> lists = descendants<ProblemListView>(view);
    return lists.empty() ? nullptr : lists.front();
}

// Where `row` is drawn, bullet and text, in the list's viewport.
inline QRect drawnRect(const ProblemListView::ShownRow& row) {
    return row.textRect.united(row.bulletRect);
}

// Whether `row` shows whole in `list`'s viewport, not cut by its top or bottom edge.
inline bool showsWhole(const ProblemListView& list, const ProblemListView::ShownRow& row) {
    const QRect drawn = drawnRect(row);
    return drawn.top() >= 0 && drawn.bottom() < list.viewport()->height();
}

// Every row of `list` as a person reads them: scrolled from the top to the end a line at a
// time, each row as it showed whole; then back at the top.
inline std::vector<ProblemListView::ShownRow> readEveryRow(ProblemListView& list) {
    QScrollBar* bar = list.verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    std::map<std::size_t, ProblemListView::ShownRow> read;
    for (;;) {
        for (const ProblemListView::ShownRow& row : list.shownRows()) {
            if (showsWhole(list, row)) {
                read.try_emplace(row.index, row);
            }
        }
        if (bar->value() == bar->maximum()) {
            break;
        }
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    std::vector<ProblemListView::ShownRow> rows;
    for (const auto& [index, row] : read) {
        rows.push_back(row);
    }
    return rows;
}

// The texts the problem list under `view` draws whole now, each title and problem and each
// bullet, placed in `view`: for the contrast checks of DrawnContrast.h.
inline std::vector<TextElement> problemListTexts(const QWidget& view) {
    std::vector<TextElement> elements;
    const ProblemListView* list = problemListIn(view);
    if (list == nullptr || !list->isVisible()) {
        return elements;
    }
    const auto inView = [&](const QRect& rect) {
        return QRect(list->viewport()->mapTo(&view, rect.topLeft()), rect.size());
    };
    for (const ProblemListView::ShownRow& row : list->shownRows()) {
        if (!showsWhole(*list, row)) {
            continue;
        }
        const std::string text = row.text.toStdString();
        if (!row.text.isEmpty()) {
            elements.push_back({(row.isTitle ? "title \"" : "problem \"") + text + "\"",
                                inView(row.textRect), std::nullopt});
        }
        if (!row.isTitle) {
            elements.push_back(
                {"bullet of \"" + text + "\"", inView(row.bulletRect), std::nullopt});
        }
    }
    return elements;
}
