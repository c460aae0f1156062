/*
 * Measures text contrast from a rendered image, not from palette values. textElements walks a
 * view's widgets and asks the style where each draws its text, or where a scroll bar draws its
 * slider. It keeps only rectangles shown in full height. expectReadableElements scales those
 * rectangles by the picture's device pixel ratio, takes the most frequent colour as background and
 * the most contrasting colour as ink, and adds a test failure for each element below the minimum.
 * The scoped palette and font classes set application-wide values and restore the previous ones
 * when destroyed.
 */
#include "support/DrawnContrast.h"

#include <algorithm>
#include <map>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

#include "ui-kit/LxContrast.h"

namespace {

// The part of `rect` (in `widget`'s coordinates) that shows in `view`: what no ancestor cuts
// off, as a scroll area's viewport cuts off the rows scrolled away.
QRect inView(const QWidget& view, const QWidget& widget, const QRect& rect) {
    // Starts from the rectangle mapped into view coordinates, then clips it by each ancestor
    // between the widget and the view.
    QRect shown = QRect(widget.mapTo(&view, rect.topLeft()), rect.size());
    for (const QWidget* ancestor = widget.parentWidget(); ancestor != nullptr && ancestor != &view;
         ancestor = ancestor->parentWidget()) {
        // For example, a row spanning y 180 to 199 inside a viewport 190 pixels tall keeps only y
        // 180 to 189.
        shown = shown.intersected(QRect(ancestor->mapTo(&view, QPoint(0, 0)), ancestor->size()));
    }
    return shown.intersected(view.rect());
}

// Whether `widget` shows on screen: it and every ancestor up to `view` visible.
bool isShown(const QWidget& view, const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr && w != &view; w = w->parentWidget()) {
        // Any hidden widget on the path hides everything below it.
        if (!w->isVisible()) {
            return false;
        }
    }
    return widget.isVisibleTo(&view);
}

QString describe(const QWidget& widget) {
    const QString name = widget.objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        // An empty edit is described by its placeholder, which is what it draws then.
        text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    }
    // The class name, object name and the first 40 characters of text identify the element in
    // failure messages.
    return QString::fromLatin1(widget.metaObject()->className()) + " " + name + " \"" +
           text.left(40) + "\"";
}

// The rectangle of the text a button draws beside its indicator or inside its bevel, a little
// inside so that no edge of the bevel falls in it.
QRect buttonTextRect(const QAbstractButton& button) {
    // A radio button's contents sub-element leaves out the indicator, so only the label area is
    // measured.
    if (const auto* radio = qobject_cast<const QRadioButton*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        // The 3-pixel inset keeps the bevel's edges out of the measured area.
        return button.style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, push)
            .adjusted(3, 3, -3, -3);
    }
    // Other buttons use their whole rectangle, inset by 2 pixels.
    return button.rect().adjusted(2, 2, -2, -2);
}

// The option is filled from the bar's range, position and steps so that the style computes the
// slider where it paints it.
QRect sliderRect(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       &bar);
}

}  // namespace

double wcagContrast(const QColor& first, const QColor& second) {
    return lx::contrastRatio(first, second);
}

DrawnColours drawnColours(const QImage& picture, const QRect& rect) {
    // RGB32 pixels are 0xffRRGGBB, so alpha is dropped and the same colour gives the same key in
    // every source format.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Clipping keeps pixel() inside the image. A rectangle wholly outside it gives no counts and a
    // default DrawnColours with invalid colours.
    const QRect area = rect.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    DrawnColours drawn;
    if (counts.empty()) {
        return drawn;
    }
    // On a tie, max_element keeps the first largest count, which is the smallest QRgb in the map's
    // order.
    const auto most = std::ranges::max_element(
        counts, [](const auto& a, const auto& b) { return a.second < b.second; });
    drawn.background = QColor(most->first);
    drawn.ink = drawn.background;
    // Ink starts as the background, at contrast 1, and changes only for a colour of strictly
    // higher contrast. A single-coloured area therefore reports ink equal to background and
    // contrast 1.
    for (const auto& [rgb, count] : counts) {
        if (wcagContrast(QColor(rgb), drawn.background) > drawn.contrast()) {
            drawn.ink = QColor(rgb);
        }
    }
    return drawn;
}

namespace {

// The colours a desktop theme gives each role a view may read.
struct DesktopColours {
    QColor window, windowText, base, alternateBase, placeholder, button, highlight, link, disabled;
};

QPalette desktopPalette(const DesktopColours& colours) {
    // The one-colour constructor derives every role from the window colour; the calls below then
    // override the roles a view reads.
    QPalette palette(colours.window);
    palette.setColor(QPalette::Window, colours.window);
    palette.setColor(QPalette::WindowText, colours.windowText);
    palette.setColor(QPalette::Base, colours.base);
    palette.setColor(QPalette::AlternateBase, colours.alternateBase);
    palette.setColor(QPalette::Text, colours.windowText);
    palette.setColor(QPalette::PlaceholderText, colours.placeholder);
    palette.setColor(QPalette::Button, colours.button);
    palette.setColor(QPalette::ButtonText, colours.windowText);
    palette.setColor(QPalette::Highlight, colours.highlight);
    // Highlighted text is white in every palette built here.
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Link, colours.link);
    // Only the disabled text roles get the theme's disabled colour; the other disabled roles keep
    // their derived values.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.disabled);
    }
    return palette;
}

}  // namespace

QPalette lightDesktopPalette() {
    return desktopPalette({.window = QColor(239, 239, 239),
                           .windowText = QColor(0, 0, 0),
                           .base = QColor(255, 255, 255),
                           .alternateBase = QColor(247, 247, 247),
                           .placeholder = QColor(0, 0, 0, 128),
                           .button = QColor(239, 239, 239),
                           .highlight = QColor(48, 140, 198),
                           .link = QColor(0, 0, 255),
                           .disabled = QColor(190, 190, 190)});
}

QPalette darkDesktopPalette() {
    return desktopPalette({.window = QColor(53, 53, 53),
                           .windowText = QColor(238, 238, 236),
                           .base = QColor(45, 45, 45),
                           .alternateBase = QColor(53, 53, 53),
                           .placeholder = QColor(238, 238, 236, 128),
                           .button = QColor(60, 60, 60),
                           .highlight = QColor(21, 83, 158),
                           .link = QColor(53, 132, 228),
                           .disabled = QColor(145, 145, 144)});
}

QPalette darkerDesktopPalette() {
    return desktopPalette({.window = QColor(66, 66, 66),
                           .windowText = QColor(255, 255, 255),
                           .base = QColor(61, 61, 61),
                           .alternateBase = QColor(71, 71, 71),
                           .placeholder = QColor(255, 255, 255, 128),
                           .button = QColor(71, 71, 71),
                           .highlight = QColor(18, 96, 138),
                           .link = QColor(80, 160, 230),
                           .disabled = QColor(128, 128, 128)});
}

ScopedApplicationPalette::ScopedApplicationPalette(const QPalette& palette)
    : previous_(QApplication::palette()) {
    QApplication::setPalette(palette);
}

ScopedApplicationPalette::~ScopedApplicationPalette() {
    QApplication::setPalette(previous_);
}

ScopedApplicationFont::ScopedApplicationFont(double pointSize) : previous_(QApplication::font()) {
    // Starts from the current font, so only the point size changes.
    QFont font = previous_;
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
}

ScopedApplicationFont::~ScopedApplicationFont() {
    QApplication::setFont(previous_);
}

std::vector<TextElement> textElements(const QWidget& view,
                                      const std::vector<const QWidget*>& customTexts) {
    std::vector<TextElement> elements;
    // A text that the edge of a scroll area cuts is read once scrolled to: what shows of it
    // there lies beside that edge and what is drawn on it (a focus ring), not on its own.
    const auto add = [&](const QWidget& widget, const QRect& rect,
                         std::optional<QRect> handle = std::nullopt) {
        const QRect shown = inView(view, widget, rect);
        // Only elements without a handle are dropped for a height cut. A label 20 pixels tall of
        // which 12 show is left out, while a cut in width only is kept.
        const bool cutInHeight = !handle && shown.height() < rect.height();
        if (isShown(view, widget) && !shown.isEmpty() && !cutInHeight) {
            if (handle) {
                // The handle is clipped and mapped into view coordinates in the same way as the
                // rectangle.
                handle = inView(view, widget, *handle);
            }
            elements.push_back({describe(widget).toStdString(), shown, handle});
        }
    };
    // Custom texts are measured over their whole rectangle.
    for (const QWidget* widget : customTexts) {
        add(*widget, widget->rect());
    }
    // findChildren searches recursively, so every descendant of the view is considered.
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                // contentsRect leaves out the label's frame and margins.
                add(*label, label->contentsRect());
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            add(*button, buttonTextRect(*button));
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            QStyleOptionFrame option;
            option.initFrom(edit);
            // Line edit contents are inset by 2 pixels to keep the frame out.
            add(*edit, edit->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .adjusted(2, 2, -2, -2));
        } else if (const auto* list = qobject_cast<const QAbstractItemView*>(widget)) {
            // Lists with no model or no rows are skipped. Otherwise the whole viewport, where the
            // rows are drawn, is measured.
            if (list->model() != nullptr && list->model()->rowCount() > 0) {
                add(*list->viewport(), list->viewport()->rect());
            }
        } else if (const auto* bar = qobject_cast<const QScrollBar*>(widget)) {
            // A bar whose maximum equals its minimum has nothing to scroll and is skipped.
            if (bar->maximum() > bar->minimum()) {
                add(*bar, bar->rect(), sliderRect(*bar));
            }
        }
    }
    return elements;
}

namespace {

QColor mostFrequent(const QImage& image, const QRect& area, const std::optional<QRect>& except) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Pixels inside `except` are not counted, so the handle does not count as the bar's
            // background.
            if (!except || !except->contains(x, y)) {
                ++counts[image.pixel(x, y)];
            }
        }
    }
    if (counts.empty()) {
        // With no counted pixels, the result is an invalid QColor.
        return {};
    }
    return QColor(std::ranges::max_element(counts, [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

QRect scaled(const QRect& rect, qreal scale) {
    // Maps logical to device pixels: at ratio 2, a rectangle at (10,5) sized 30×8 becomes (20,10)
    // sized 60×16.
    return {(QPointF(rect.topLeft()) * scale).toPoint(), (QSizeF(rect.size()) * scale).toSize()};
}

}  // namespace

int expectReadableText(const QWidget& view, const QImage& picture,
                       const std::vector<const QWidget*>& customTexts, double minimum) {
    return expectReadableElements(picture, textElements(view, customTexts), minimum);
}

int expectReadableElements(const QImage& picture, const std::vector<TextElement>& elements,
                           double minimum) {
    // Element rectangles are in logical coordinates, while a high-density picture holds more
    // pixels than that.
    const qreal scale = picture.devicePixelRatio();
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (const TextElement& element : elements) {
        DrawnColours drawn;
        if (element.handle) {
            const QRect handle = scaled(*element.handle, scale);
            // The handle is inset 2 pixels so that its border and antialiased edges do not count
            // as ink.
            drawn.ink = mostFrequent(image, handle.adjusted(2, 2, -2, -2), std::nullopt);
            // The background is the rest of the bar, with the handle left out.
            drawn.background = mostFrequent(image, scaled(element.rect, scale), handle);
        } else {
            drawn = drawnColours(image, scaled(element.rect, scale));
        }
        // EXPECT, not ASSERT, so every element is checked and each failing one is reported.
        EXPECT_GE(drawn.contrast(), minimum)
            << element.name << ": ink " << drawn.ink.name().toStdString() << " on "
            << drawn.background.name().toStdString();
    }
    // Counts every element checked, failing ones included, so a caller can see when nothing was
    // checked at all.
    return static_cast<int>(elements.size());
}
