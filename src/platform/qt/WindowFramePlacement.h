#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>

// Windows whose whole frame, title bar included, stays in the free area of their screen.
namespace platform::qt {

// Where a window's client area goes so that its whole frame, title bar included, lies in
// `available` (a screen's area free of panels): `client` is the client area as it stands,
// `frameMargins` what the window manager adds around it, `minimumClientSize` what the window's
// content needs. A frame inside the area stays as it is. One larger than the area is made as
// small as fits, never below the minimum; what then still does not fit reaches past the
// right and bottom edges, so that the title bar and its buttons stay in reach. One partly
// outside is moved in by the least distance.
//
// Example:
//   window->setGeometry(clientGeometryInside(screen->availableGeometry(), window->geometry(),
//                                            {0, 30, 0, 0}, window->minimumSizeHint()));
QRect clientGeometryInside(const QRect& available, const QRect& client,
                           const QMargins& frameMargins, const QSize& minimumClientSize);

// Keeps `window`'s frame inside its screen's free area: now, once the desktop has framed it
// (a title bar that the window manager adds after the window shows), whenever the window
// grows by itself (its content needs more room) while its frame was inside, and when its
// screen changes or that screen's free area does. A frame the user moved partly off the
// screen is left where it is until then. On a change of screen every widget of the window is
// asked its sizes again, so that what bounds itself by the room on the screen (roomOnScreen)
// follows. Before the window manager tells the frame's size, the style's title bar height
// stands for it. Main thread only; lives as long as the window.
//
// Example:
//   window->show();
//   keepFrameOnScreen(window);
void keepFrameOnScreen(QWidget* window);

// The margins the window manager puts around `window`'s client area; the style's title bar
// above it while the window manager has not told them yet.
QMargins frameMarginsOf(const QWidget& window);

// The largest client area `widget`'s window can have with its whole frame in the free area of
// its screen; unbounded while it is on no screen.
QSize roomOnScreen(const QWidget& widget);

}  // namespace platform::qt
