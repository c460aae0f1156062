/*
 * Sets up a frameless scroll area that scrolls only vertically and lets its content take the
 * width. Home and End go to the shared scroll helper before the default key handling.
 */
#include "ui-app/PaneScrollArea.h"

#include <QKeyEvent>

#include "ui-app/PaneScrollBar.h"
#include "ui-kit/LxFocusRing.h"

PaneScrollArea::PaneScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new PaneScrollBar(Qt::Vertical));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The style draws no focus frame around a frameless area.
    lx::showFocusRing(this);
}

// Home and End are used here, and any other key reaches QScrollArea's own handling.
void PaneScrollArea::keyPressEvent(QKeyEvent* event) {
    if (!scrollHomeOrEnd(*verticalScrollBar(), *event)) {
        QScrollArea::keyPressEvent(event);
    }
}
