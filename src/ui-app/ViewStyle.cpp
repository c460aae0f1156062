#include "ui-app/ViewStyle.h"

#include <algorithm>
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

// The application hears of a change of its palette or font before its windows do, and tells
// every view that follows it. One filter for all: it sees each event of the application.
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
        if (watched == QCoreApplication::instance() &&
            (event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ApplicationFontChange)) {
            // A copy: an application may build views, and so add followers.
            const std::vector<Follower> followers = followers_;
            for (const Follower& follower : followers) {
                if (follower.widget) {
                    follower.apply();
                }
            }
        }
        return false;
    }

private:
    using QObject::QObject;

    struct Follower {
        QPointer<QWidget> widget;
        std::function<void()> apply;
    };
    std::vector<Follower> followers_;
};

// A style (a style sheet's above all) saves a widget's palette and font when it polishes the
// widget and puts the saved ones back when the style is made anew or the theme is read again:
// what was made of an older palette or font would come back. Whatever replaces the widget's
// palette, font or style has them made again from the application's of the moment.
class ReplacedAppearance final : public QObject {
public:
    ReplacedAppearance(QWidget* widget, std::function<void()> apply)
        : QObject(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!applying_ && (type == QEvent::PaletteChange || type == QEvent::FontChange ||
                           type == QEvent::StyleChange)) {
            applying_ = true;
            apply_();
            applying_ = false;
        }
        return false;
    }

private:
    std::function<void()> apply_;
    bool applying_ = false;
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
    new ReplacedAppearance(widget, apply);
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
