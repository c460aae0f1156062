#include "platform/qt/WindowFramePlacement.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace platform::qt {

namespace {

constexpr Qt::WindowStates kDesktopPlacedStates =
    Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized;

// Watches the window's moves and resizes, its frame and its screen; remembers whether its frame
// was inside the screen's free area after the last move or resize, so that a frame the user
// moved partly off stays there.
class FrameKeeper final : public QObject {
public:
    explicit FrameKeeper(QWidget* window) : QObject(window), window_(window) {
        window_->installEventFilter(this);
        if (QWindow* handle = window_->windowHandle()) {
            handle->installEventFilter(this);
            connect(handle, &QWindow::screenChanged, this, [this] {
                followScreen();
                // Moved to another screen by the user, the window stays where it was put,
                // unless it is larger than that screen's free area.
                refit(false);
            });
        }
        followScreen();
        // Placed at once with what is known, before the desktop has framed the window.
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool moved = type == QEvent::Move || type == QEvent::Resize;
        // The window manager's frame comes with a move or resize of the native window, of which
        // the widget does not hear every time, or by the time the window is exposed.
        const bool followed =
            (watched == window_ && (moved || type == QEvent::WindowActivate)) ||
            ((moved || type == QEvent::Expose) && watched == window_->windowHandle());
        if (!followed || !settled()) {
            return false;
        }
        if (!framed_) {
            // Settled on the screen for the first time, the window is fitted to its frame at
            // once, and again once its widgets have been asked their sizes with that frame.
            framed_ = true;
            fit();
            refit(true);
        } else if (!followFrame() && watched == window_ && type == QEvent::Resize && wasInside_) {
            fit();
        }
        if (watched == window_ && moved) {
            wasInside_ = isInside();
        }
        return false;
    }

private:
    const QScreen* screen() const { return window_->screen(); }

    // The free area of the window's screen changes with its resolution, its scale and the
    // desktop's panels.
    void followScreen() {
        disconnect(screenArea_);
        if (const QScreen* shownOn = screen()) {
            screenArea_ = connect(shownOn, &QScreen::availableGeometryChanged, this,
                                  [this] { refit(wasInside_); });
        }
    }

    // Between showing and being exposed, and while a resize the window asked for is under way,
    // the native window's place, size and frame are in flux: the window manager is framing
    // and placing it, and Qt may report a size from before the resize, and frame margins
    // measured against that size. The keeper waits for the window to settle.
    bool settled() const {
        const QWindow* handle = window_->windowHandle();
        return handle == nullptr ||
               (handle->isExposed() && window_->width() >= window_->minimumWidth() &&
                window_->height() >= window_->minimumHeight());
    }

    // When the desktop has framed the window anew, the window is fitted to the frame if it was
    // inside. Answers whether it had.
    bool followFrame() {
        if (frameMarginsOf(*window_) == fittedMargins_) {
            return false;
        }
        refit(wasInside_);
        return true;
    }

    // Sizes that are bounded by the room on the screen are asked again; the frame is placed
    // once the layouts have taken them in, in a later turn.
    void refit(bool keepInside) {
        fittedMargins_ = frameMarginsOf(*window_);
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            widget->updateGeometry();
        }
        window_->updateGeometry();
        QTimer::singleShot(0, this, [this, keepInside] {
            if (settled() && (keepInside || !fitsOnScreen())) {
                fit();
            }
        });
    }

    bool fitsOnScreen() const {
        if (screen() == nullptr) {
            return true;
        }
        const QSize available = screen()->availableGeometry().size();
        return frame().width() <= available.width() && frame().height() <= available.height();
    }

    QRect frame() const { return window_->geometry().marginsAdded(frameMarginsOf(*window_)); }

    bool isInside() const {
        return screen() != nullptr && screen()->availableGeometry().contains(frame());
    }

    // A full-screen, maximised or minimised window is where the desktop keeps it.
    void fit() {
        fittedMargins_ = frameMarginsOf(*window_);
        if (screen() == nullptr || (window_->windowState() & kDesktopPlacedStates)) {
            return;
        }
        const QRect client =
            clientGeometryInside(screen()->availableGeometry(), window_->geometry(), fittedMargins_,
                                 window_->minimumSizeHint());
        if (client != window_->geometry()) {
            window_->setGeometry(client);
        }
        wasInside_ = isInside();
    }

    QWidget* window_;
    QMetaObject::Connection screenArea_;
    // The margins the frame was last placed with: the style's estimate until the desktop tells.
    QMargins fittedMargins_;
    bool framed_ = false;
    bool wasInside_ = true;
};

}  // namespace

QRect clientGeometryInside(const QRect& available, const QRect& client,
                           const QMargins& frameMargins, const QSize& minimumClientSize) {
    const QSize around(frameMargins.left() + frameMargins.right(),
                       frameMargins.top() + frameMargins.bottom());
    const QSize size =
        client.size().boundedTo(available.size() - around).expandedTo(minimumClientSize);
    const QRect frame = QRect(client.topLeft(), size).marginsAdded(frameMargins);
    // A frame wider or higher than the area keeps its top left corner in it.
    const int left = std::clamp(frame.left(), available.left(),
                                std::max(available.left(), available.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - frame.height()));
    return {QPoint(left + frameMargins.left(), top + frameMargins.top()), size};
}

QMargins wholePixelMargins(const QMargins& told, qreal devicePixelRatio) {
    // Qt rounds to the nearest point: the most pixels that give `points` are those below
    // points + 1/2. The small allowance keeps a quotient that is whole but for the float's last
    // digit from being taken for the next point up.
    const auto covering = [devicePixelRatio](int points) {
        const double mostPixels = std::ceil((points + 0.5) * devicePixelRatio) - 1;
        return std::max(points, static_cast<int>(std::ceil(mostPixels / devicePixelRatio - 1e-9)));
    };
    return {covering(told.left()), covering(told.top()), covering(told.right()),
            covering(told.bottom())};
}

// Qt knows the frame's margins once the window manager has told them; the native window hears
// of them first (the widget's frame geometry follows at its next move). Before that, a
// decorated window is taken to have the style's title bar and window borders, which most
// desktops' frames come close to.
QMargins frameMarginsOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QMargins told = handle != nullptr ? handle->frameMargins() : QMargins();
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return told;
    }
    if (!told.isNull()) {
        return wholePixelMargins(told, window.devicePixelRatioF());
    }
    const QStyle& style = *window.style();
    const int border = style.pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    return {border, style.pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), border, border};
}

void keepFrameOnScreen(QWidget* window) {
    new FrameKeeper(window);
}

QSize roomOnScreen(const QWidget& widget) {
    const QWidget& window = *widget.window();
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    return screen->availableGeometry().size().shrunkBy(frameMarginsOf(window));
}

}  // namespace platform::qt
