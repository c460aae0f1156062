#include "platform/qt/WindowFramePlacement.h"

#include <algorithm>

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace platform::qt {

namespace {

// Watches the window's moves and resizes and its screen; remembers whether its frame was inside
// the screen's free area after the last move or resize, so that a frame the user moved partly
// off stays there.
class FrameKeeper final : public QObject {
public:
    explicit FrameKeeper(QWidget* window) : QObject(window), window_(window) {
        window_->installEventFilter(this);
        if (const QWindow* handle = window_->windowHandle()) {
            connect(handle, &QWindow::screenChanged, this, [this] {
                followScreen();
                // Moved to another screen by the user, the window stays where it was put,
                // unless it is larger than that screen's free area.
                refit(false);
            });
        }
        followScreen();
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::Resize:
                if (wasInside_) {
                    fit();
                }
                break;
            case QEvent::WindowActivate:
                // By its first activation the window manager has framed the window.
                if (!framed_) {
                    framed_ = true;
                    fit();
                }
                break;
            default:
                break;
        }
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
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

    // Sizes that are bounded by the room on the screen are asked again; the frame is placed
    // once the layouts have taken them in, in a later turn.
    void refit(bool keepInside) {
        for (QWidget* widget : window_->findChildren<QWidget*>()) {
            widget->updateGeometry();
        }
        window_->updateGeometry();
        QTimer::singleShot(0, this, [this, keepInside] {
            if (keepInside || !fitsOnScreen()) {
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

    void fit() {
        if (screen() == nullptr) {
            return;
        }
        const QRect client =
            clientGeometryInside(screen()->availableGeometry(), window_->geometry(),
                                 frameMarginsOf(*window_), window_->minimumSizeHint());
        if (client != window_->geometry()) {
            window_->setGeometry(client);
        }
        wasInside_ = isInside();
    }

    QWidget* window_;
    QMetaObject::Connection screenArea_;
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

// Qt knows the frame's margins once the window manager has told them (the frame is then larger
// than the client area); a decorated window has a title bar before that, too.
QMargins frameMarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins told(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!told.isNull() || window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return told;
    }
    return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0};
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
