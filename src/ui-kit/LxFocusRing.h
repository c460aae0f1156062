#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

// The kit's own focus indication: a style's focus frame is often a shade of the highlight
// colour that a dark palette puts right beside its own greys, where it cannot be seen.
namespace lx {

// Draws a ring 2 wide, 1 inside `control`'s edges, while the control has the keyboard focus, in
// LxColor::focusIndicator() made to stand out at 3.5:1 against what lies beside it: the window
// and base colours of the control's palette, the shades a style gives a face of its button
// colour and, when given, `background`, the colour its parent paints behind it. The colours are
// read at every paint, so the ring follows a palette changed while the control shows. The ring lies
// over the control's content and lets mouse events through. Main thread only; the ring lives as
// long as the control.
//
// Example:
//   lx::showFocusRing(button, [] { return LxColor::secondarySystemBackground(); });
void showFocusRing(QWidget* control, std::function<QColor()> background = {});

// The ring on every control under `root` that Tab stops at, each against its own palette: for a
// window whose controls the application does not build itself (Qt's file dialog).
void showFocusRings(QWidget& root);

}  // namespace lx
