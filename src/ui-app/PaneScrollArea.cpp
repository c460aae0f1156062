#include "ui-app/PaneScrollArea.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "ui-kit/LxContrast.h"
#include "ui-kit/LxFocusRing.h"

namespace {

constexpr double kHandleInkAlpha = 0.4;

// A style draws its own handle, often a shade of the button colour barely apart from the
// groove; this one draws the handle in a faint text colour made to read on the groove, where
// the style places it.
class PaneScrollBar final : public QScrollBar {
public:
    explicit PaneScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QColor groove = palette().color(QPalette::Window);
        QColor faint = palette().color(QPalette::WindowText);
        faint.setAlphaF(static_cast<float>(kHandleInkAlpha));
        const QColor handle = lx::readableTextColor(faint, groove);

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), groove);
        for (const auto& [control, arrow] :
             {std::pair{QStyle::SC_ScrollBarSubLine, QStyle::PE_IndicatorArrowUp},
              std::pair{QStyle::SC_ScrollBarAddLine, QStyle::PE_IndicatorArrowDown}}) {
            QStyleOption arrowOption = option;
            arrowOption.rect =
                style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
            arrowOption.palette.setColor(QPalette::ButtonText, handle);
            arrowOption.palette.setColor(QPalette::WindowText, handle);
            style()->drawPrimitive(arrow, &arrowOption, &painter, this);
        }
        const QRectF slider = QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                             QStyle::SC_ScrollBarSlider, this))
                                  .adjusted(2, 1, -2, -1);
        const qreal radius = slider.width() / 2;
        QPainterPath shape;
        shape.addRoundedRect(slider, radius, radius);
        painter.fillPath(shape, handle);
    }
};

}  // namespace

PaneScrollArea::PaneScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBar(new PaneScrollBar(Qt::Vertical));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // The style draws no focus frame around a frameless area.
    lx::showFocusRing(this);
}

void PaneScrollArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home
                                               ? QAbstractSlider::SliderToMinimum
                                               : QAbstractSlider::SliderToMaximum);
        return;
    }
    QScrollArea::keyPressEvent(event);
}
