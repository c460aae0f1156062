/*
 * Paints a scroll bar by hand: the groove in the window colour, and the style's arrows and a
 * rounded handle in one faint text colour made readable on the groove. A free helper turns Home
 * and End into moves to the bar's ends.
 */
#include "ui-app/PaneScrollBar.h"

#include <utility>

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ui-kit/LxContrast.h"

namespace {

constexpr double kHandleInkAlpha = 0.4;

}  // namespace

PaneScrollBar::PaneScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void PaneScrollBar::paintEvent(QPaintEvent* /*event*/) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QColor groove = palette().color(QPalette::Window);
    QColor faint = palette().color(QPalette::WindowText);
    // The 40% text ink is only a starting point. readableTextColor then sets it against the
    // groove, so the handle follows whatever palette is in use.
    faint.setAlphaF(static_cast<float>(kHandleInkAlpha));
    const QColor handle = lx::readableTextColor(faint, groove);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), groove);
    for (const auto& [control, arrow] :
         {std::pair{QStyle::SC_ScrollBarSubLine, QStyle::PE_IndicatorArrowUp},
          std::pair{QStyle::SC_ScrollBarAddLine, QStyle::PE_IndicatorArrowDown}}) {
        // Each arrow gets the handle colour under both palette roles a style may take an arrow's
        // colour from.
        QStyleOption arrowOption = option;
        arrowOption.rect = style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
        arrowOption.palette.setColor(QPalette::ButtonText, handle);
        arrowOption.palette.setColor(QPalette::WindowText, handle);
        style()->drawPrimitive(arrow, &arrowOption, &painter, this);
    }
    // The style's slider rect is inset 2 px at the sides and 1 px at the ends. The radius of half
    // its width rounds the ends, so a 12 px slider gives an 8 px handle with a radius of 4.
    const QRectF slider = QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, this))
                              .adjusted(2, 1, -2, -1);
    const qreal radius = slider.width() / 2;
    QPainterPath shape;
    shape.addRoundedRect(slider, radius, radius);
    painter.fillPath(shape, handle);
}

bool scrollHomeOrEnd(QScrollBar& bar, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Home && event.key() != Qt::Key_End) {
        return false;
    }
    // Triggering the action moves the value through the bar, so the scroll area follows as if the
    // user had scrolled.
    bar.triggerAction(event.key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                  : QAbstractSlider::SliderToMaximum);
    return true;
}
