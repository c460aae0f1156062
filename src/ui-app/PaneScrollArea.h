#pragma once

#include <QScrollArea>

// The scroll area of a pane or a sheet: no frame of its own, its content over whatever its
// parent paints, a vertical scroll bar whose handle reads against its groove (4.5:1), and the
// kit's focus ring over its edge while it has the keyboard focus (lx::showFocusRing), which the
// style draws for no frameless area. Horizontal scrolling is off; the content takes the width.
class PaneScrollArea : public QScrollArea {
public:
    explicit PaneScrollArea(QWidget* parent = nullptr);

protected:
    // Home and End (with or without Ctrl) scroll to the top and to the end.
    void keyPressEvent(QKeyEvent* event) override;
};
