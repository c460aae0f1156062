#include "ui-app/ViewStyle.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QStyle>

#include "ui-kit/LxColor.h"
#include "ui-kit/LxFocusRing.h"

namespace {

// 10 points beside a body text of 13 points.
constexpr qreal kFootnoteScale = 10.0 / 13.0;
// The body text the sheets' sizes were made for: 11 points at 96 dots per inch, in pixels.
constexpr double kSheetFontPixels = 11.0 * 96 / 72;
constexpr int kHeaderVerticalPadding = 8;
constexpr int kHeaderHorizontalPadding = 12;

// Every view's making of the palette and the font of the moment, made again when they change.
// One filter on the application sees each event of every object, and so every road a change
// comes by:
// - the application's palette or font set (QApplication::setPalette, setFont): the application
//   hears of it before its windows do;
// - a widget's palette, font or style replaced from outside: a style (a style sheet's above
//   all) saves a widget's palette and font when it polishes the widget and puts the saved ones
//   back when the style is made anew or the theme is read again;
// - the desktop's theme changed (ThemeChange). Qt then gives the application the theme's
//   palette and font, but tells the widgets only of the palette; and a theme may hand each
//   widget its palette as the widget's own (qt6ct does, after setting the application's), which
//   would cut the widget off from what the views give it and its parent hands down: a pane's
//   rows would lie on the window colour instead of the pane's. So the palette a widget has of
//   its own when the change reaches it is kept, and once the theme is done each widget gets
//   that palette back, the windows the application's font, and every view makes its own anew.
class AppearanceChanges final : public QObject {
public:
    static AppearanceChanges& shared() {
        static QPointer<AppearanceChanges> changes;
        if (!changes) {
            changes = new AppearanceChanges(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(changes);
        }
        return *changes;
    }

    void follow(QWidget* widget, std::function<void()> apply) {
        std::erase_if(followers_, [](const Follower& follower) { return !follower.widget; });
        followers_.push_back({widget, std::move(apply)});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ApplicationPaletteChange:
            case QEvent::ApplicationFontChange:
                if (watched == QCoreApplication::instance()) {
                    remake([](const Follower&) { return true; });
                }
                break;
            case QEvent::PaletteChange:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                remake([watched](const Follower& follower) { return follower.widget == watched; });
                break;
            case QEvent::ThemeChange:
                themeChanging(watched);
                break;
            default:
                break;
        }
        return false;
    }

private:
    using QObject::QObject;

    struct Follower {
        QPointer<QWidget> widget;
        std::function<void()> apply;
    };

    struct OwnPalette {
        QPointer<QWidget> widget;
        QPalette palette;
    };

    // What is made anew changes palettes and fonts again: those changes are the remaking's own.
    void remake(const std::function<bool(const Follower&)>& which) {
        if (remaking_) {
            return;
        }
        // Copies: a view may build views, and so add followers.
        std::vector<std::function<void()>> applies;
        for (const Follower& follower : followers_) {
            if (follower.widget && which(follower)) {
                applies.push_back(follower.apply);
            }
        }
        remaking_ = true;
        for (const std::function<void()>& apply : applies) {
            apply();
        }
        remaking_ = false;
    }

    // The theme tells each window, and may tell each widget, one at a time; it is done when the
    // event loop turns again.
    void themeChanging(QObject* watched) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            ownPalettes_.try_emplace(widget, OwnPalette{widget, widget->palette()});
        }
        if (!themeChangePending_) {
            themeChangePending_ = true;
            QMetaObject::invokeMethod(
                this, [this] { themeChanged(); }, Qt::QueuedConnection);
        }
    }

    void themeChanged() {
        themeChangePending_ = false;
        const std::unordered_map<QWidget*, OwnPalette> ownPalettes = std::move(ownPalettes_);
        ownPalettes_.clear();
        remaking_ = true;
        for (const auto& [key, own] : ownPalettes) {
            if (own.widget) {
                own.widget->setPalette(own.palette);
            }
        }
        QEvent fontChange(QEvent::ApplicationFontChange);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QCoreApplication::sendEvent(window, &fontChange);
        }
        remaking_ = false;
        remake([](const Follower&) { return true; });
    }

    std::vector<Follower> followers_;
    std::unordered_map<QWidget*, OwnPalette> ownPalettes_;
    bool remaking_ = false;
    bool themeChangePending_ = false;
};

}  // namespace

namespace lx {

QLabel* verbatimLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void followAppearance(QWidget* widget, std::function<void()> apply) {
    apply();
    AppearanceChanges::shared().follow(widget, std::move(apply));
}

void followTextColor(QWidget* widget, std::function<QColor()> color) {
    followAppearance(widget, [widget, color = std::move(color)] { setTextColor(widget, color()); });
}

// Only the weight is set: the rest comes from the widget's parent and follows its changes.
QFont headlineFont() {
    QFont font;
    font.setBold(true);
    return font;
}

QFont footnoteFont() {
    QFont font = QApplication::font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * kFootnoteScale);
    } else {
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * kFootnoteScale)));
    }
    return font;
}

int defaultPadding(const QWidget* widget) {
    return widget->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, widget);
}

double sheetFontScale(const QWidget& widget) {
    const QFont font = QApplication::font(&widget);
    const double pixels = font.pointSizeF() > 0 ? font.pointSizeF() * widget.logicalDpiY() / 72.0
                                                : static_cast<double>(font.pixelSize());
    return std::max(1.0, pixels / kSheetFontPixels);
}

QWidget* makePaneHeader(const QString& title, QWidget* action) {
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(kHeaderHorizontalPadding, kHeaderVerticalPadding,
                               kHeaderHorizontalPadding, kHeaderVerticalPadding);
    QLabel* heading = verbatimLabel(title);
    heading->setFont(headlineFont());
    followTextColor(heading, [] {
        return readableTextColor(LxColor::systemTeal(), LxColor::secondarySystemBackground());
    });
    layout->addWidget(heading);
    layout->addStretch(1);
    lx::showFocusRing(action, [] { return LxColor::secondarySystemBackground(); });
    // The band is as high with the action hidden as with it shown.
    QSizePolicy policy = action->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    action->setSizePolicy(policy);
    layout->addWidget(action);
    return header;
}

QColor sheetBackground(const QWidget* sheet) {
    return QApplication::palette(sheet).color(QPalette::Active, QPalette::Window);
}

QColor paneRowBackground() {
    return composited(LxColor::systemFill(), LxColor::systemBackground());
}

// A row's fill is the pane's background made a little darker (lighter in a dark palette): text
// that reads on it reads on the bare background too. The colours are made from the
// application's palette: the pane's own holds those made before.
void usePaneColours(QWidget* pane) {
    followAppearance(pane, [pane] {
        const QColor row = paneRowBackground();
        const QPalette application = QApplication::palette(pane);
        QPalette palette = pane->palette();
        palette.setColor(QPalette::Window, LxColor::systemBackground());
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor text = readableTextColor(application.color(group, QPalette::Text), row);
            palette.setColor(group, QPalette::WindowText, text);
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::PlaceholderText,
                             readableTextColor(application.color(group, QPalette::PlaceholderText),
                                               application.color(group, QPalette::Base)));
        }
        pane->setPalette(palette);
    });
}

// One antialiased clip rounds both the band and the rest; a widget mask would give jagged
// corners.
void paintPane(QWidget& pane, const QWidget& header) {
    QPainter painter(&pane);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(pane.rect()), kPaneCornerRadius, kPaneCornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(pane.rect(), LxColor::systemBackground());
    const QPoint headerTop = header.mapTo(&pane, QPoint(0, 0));
    painter.fillRect(QRect(0, headerTop.y(), pane.width(), header.height()),
                     LxColor::secondarySystemBackground());
}

}  // namespace lx
