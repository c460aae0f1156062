#pragma once

#include <QKeyEvent>
#include <QScrollBar>

// The scroll bar of a pane or a sheet: a style draws its own handle, often a shade of the button
// colour barely apart from the groove; this one draws the handle in a faint text colour made to
// read on the groove (4.5:1), where the style places it.
class PaneScrollBar final : public QScrollBar {
public:
    explicit PaneScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Home and End (with or without Ctrl) move `bar` to its start and to its end, as in a pane;
// answers whether `event` was one of them.
bool scrollHomeOrEnd(QScrollBar& bar, const QKeyEvent& event);
