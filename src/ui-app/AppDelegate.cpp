#include "ui-app/AppDelegate.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QLayout>
#include <QScreen>
#include <QShortcut>

#include "platform/qt/WindowFramePlacement.h"
#include "reactive/LxRxToogleState.h"
#include "ui-app/MainView.h"
#include "ui-app/WindowFrameAutosave.h"

namespace {

constexpr QSize kInitialContentSize(480, 300);
constexpr const char* kFrameAutosaveName = "Orbin Combine";

// What the panes ask for, as far as the screen has room with the window's frame around it, and
// never below what they need (which the panes bound by that room too).
QSize initialSize(const QWidget& window) {
    return window.size()
        .expandedTo(window.sizeHint())
        .boundedTo(platform::qt::roomOnScreen(window))
        .expandedTo(window.minimumSizeHint());
}

// Centred in the screen's free area, with the frame as far as it is known: once the window
// shows, its frame keeper moves it in where the title bar the desktop adds would not fit.
void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(available.center());
    window->move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

// Ctrl+W and Ctrl+Q, as in every desktop application: closing the one window quits. Spelled
// out, because the platform theme may bind no key at all to QKeySequence::Quit.
void closeOnStandardKeys(QWidget* window) {
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
        auto* shortcut = new QShortcut(key, window);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

}  // namespace

AppDelegate::AppDelegate(AppServices services) : services_(std::move(services)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching() {
    setupMainWindow();
}

// The view is put in before the window is sized and centred, because its panes decide how
// large the window must be; a frame remembered from an earlier run wins over the centred one.
void AppDelegate::setupMainWindow() {
    const auto errorMessage = MainView::ErrorMessage::create();
    window_ = std::make_unique<QMainWindow>();
    window_->setCentralWidget(new MainView(errorMessage, services_));
    window_->resize(kInitialContentSize);
    window_->layout()->activate();
    window_->resize(initialSize(*window_));
    centreOnScreen(window_.get());
    closeOnStandardKeys(window_.get());
    WindowFrameAutosave::setFrameAutosaveName(window_.get(), kFrameAutosaveName);

    window_->show();
    platform::qt::keepFrameOnScreen(window_.get());
    // No control has the focus until the user gives it one: the first Tab then goes to the
    // first control drawn, "Clear" once there are sources, rather than past a control that
    // was hidden when the window opened.
    window_->setFocus(Qt::OtherFocusReason);
    window_->raise();
    window_->activateWindow();
    services_.userInterface->attach(window_.get());
}
