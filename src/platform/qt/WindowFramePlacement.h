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
// (the frame the window manager adds, which it tells only after the window shows), whenever the
// window grows by itself (its content needs more room) while its frame was inside, and when its
// screen changes or that screen's free area does. A frame the user moved partly off the screen
// is left where it is until then, and a full-screen, maximised or minimised window where the
// desktop keeps it. Whenever the frame's margins or the screen change, every widget of the
// window is asked its sizes again, so that what bounds itself by the room on the screen
// (roomOnScreen) follows. Main thread only; lives as long as the window.
//
// Example:
//   window->show();
//   keepFrameOnScreen(window);
void keepFrameOnScreen(QWidget* window);

// The margins the window manager puts around `window`'s client area, in whole points that hold
// all of its pixels; while it has not told them yet, the style's title bar above the client
// area and the style's window border on the other sides.
QMargins frameMarginsOf(const QWidget& window);

// Frame margins that Qt told in points, rounded from the window manager's pixels at
// `devicePixelRatio`, made as large as the most pixels that round to them: at a fractional
// scale a margin of 3 points may be 5 pixels, more than 3 points hold.
//
// Example:
//   wholePixelMargins({1, 13, 1, 3}, 1.5)  // {2, 14, 2, 4}: up to 2, 20, 2 and 5 pixels
QMargins wholePixelMargins(const QMargins& told, qreal devicePixelRatio);

// The largest client area `widget`'s window can have with its whole frame in the free area of
// its screen; unbounded while it is on no screen.
QSize roomOnScreen(const QWidget& widget);

}  // namespace platform::qt
