/*
 * Turns an LxDialogActionButton value into a hand-painted Qt button. makeWidget() builds a
 * DialogButton that copies the value's title, enabled flag, style and action when it is made, so
 * later copies made with styled() or enabled() never reach a widget already built. Painting asks
 * the style for its text colour, swaps to the link colour on the system background while pressed,
 * and hands the result to lx::readableTextColor against the face colour. The focus ring calls the
 * same background() function, so it is drawn against the pressed face too.
 */
#include "ui-kit/LxDialogActionButton.h"

#include <utility>

#include <QAbstractButton>
#include <QPainter>
#include <QSizePolicy>

#include "ui-kit/LxColor.h"
#include "ui-kit/LxContrast.h"
#include "ui-kit/LxFocusRing.h"

namespace {

// Inset on every edge, used by both the size hint and the text rectangle: text measuring 40×14
// gives a hint of 52×26.
constexpr int padding = 6;

// Painted by hand: a style sheet or a QPushButton would bring the platform's own button look.
class DialogButton final : public QAbstractButton {
public:
    DialogButton(const LxDialogActionButton& button, QWidget* parent)
        : QAbstractButton(parent), style_(button.style()) {
        setText(button.title());
        setEnabled(button.enabled());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(0);
        // The action is copied into the lambda, so clicks keep working after the
        // LxDialogActionButton is gone; an empty function is skipped.
        connect(this, &QAbstractButton::clicked, this, [action = button.action()] {
            if (action) {
                action();
            }
        });
        lx::showFocusRing(this, [this] { return background(); });
    }

    QSize sizeHint() const override {
        const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
        return textSize + QSize(2 * padding, 2 * padding);
    }

    // A width of 0 lets a crowded row squeeze the button below its text's width, while the height
    // stays that of the text plus padding.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), background());
        QColor textColor = isDown() ? LxColor::link() : style_.textColor();
        if (!isEnabled()) {
            // Applied after the pressed choice, so a disabled button's colour is halved as well:
            // alpha 1.0 becomes 0.5.
            textColor.setAlphaF(textColor.alphaF() * 0.5F);
        }
        painter.setPen(lx::readableTextColor(textColor, background()));
        painter.drawText(rect().adjusted(padding, padding, -padding, -padding),
                         Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QColor background() const {
        return isDown() ? LxColor::systemBackground() : LxColor::secondarySystemBackground();
    }

    LxDialogActionButtonStyle style_;
};

}  // namespace

LxDialogActionButtonStyle LxDialogActionButtonStyle::custom(const QColor& color) {
    return LxDialogActionButtonStyle(Kind::custom, color);
}

QColor LxDialogActionButtonStyle::textColor() const {
    switch (kind_) {
        case Kind::custom:
            // A custom style that holds no colour falls back to the label colour.
            return customColor_.value_or(LxColor::label());
        case Kind::cancel:
            return LxColor::secondaryLabel();
        case Kind::done:
            return LxColor::link();
        case Kind::destruction:
            return LxColor::systemRed();
        case Kind::normal:
            // Leaves the switch for the shared return below, which also answers for any kind the
            // switch does not list.
            break;
    }
    return LxColor::label();
}

LxDialogActionButton::LxDialogActionButton(QString title, std::function<void()> action)
    : LxDialogActionButton(std::move(title), LxDialogActionButtonStyle::normal(), true,
                           std::move(action)) {}

LxDialogActionButton::LxDialogActionButton(QString title, LxDialogActionButtonStyle style,
                                           std::function<void()> action)
    : LxDialogActionButton(std::move(title), std::move(style), true, std::move(action)) {}

LxDialogActionButton::LxDialogActionButton(QString title, LxDialogActionButtonStyle style,
                                           bool enabled, std::function<void()> action)
    : title_(std::move(title)),
      style_(std::move(style)),
      enabled_(enabled),
      action_(std::move(action)) {}

LxDialogActionButton LxDialogActionButton::done(std::function<void()> action) {
    return done(QStringLiteral("Done"), std::move(action));
}

LxDialogActionButton LxDialogActionButton::done(QString title, std::function<void()> action) {
    return LxDialogActionButton(std::move(title), LxDialogActionButtonStyle::done(), true,
                                std::move(action));
}

LxDialogActionButton LxDialogActionButton::styled(LxDialogActionButtonStyle style) const {
    // Works on a copy, so the button this is called on keeps its style.
    LxDialogActionButton copy = *this;
    copy.style_ = std::move(style);
    return copy;
}

LxDialogActionButton LxDialogActionButton::enabled(bool enabled) const {
    LxDialogActionButton copy = *this;
    copy.enabled_ = enabled;
    return copy;
}

QWidget* LxDialogActionButton::makeWidget(QWidget* parent) const {
    // Qt's parent takes ownership when one is given; with nullptr the caller owns the widget.
    return new DialogButton(*this, parent);
}
