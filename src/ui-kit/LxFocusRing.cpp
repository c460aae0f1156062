#include "ui-kit/LxFocusRing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include "ui-kit/LxColor.h"
#include "ui-kit/LxContrast.h"

namespace lx {

namespace {

constexpr int kRingWidth = 2;
// Inside the outline a style draws around a control, over the control's face, where the ring's
// colour is made to stand out.
constexpr int kRingInset = 1;
// A ring is no text: 3:1 against what lies around it, as for any part of a control, and a
// little more, for the pixels its antialiased corners share with what lies beside them.
constexpr double kRingContrast = 3.5;
// A style shades a button's face from a little darker to much lighter than the palette's button
// colour; the ring stands out against the whole range.
constexpr int kFaceLighter = 180;
constexpr int kFaceDarker = 140;
// The layer thickens in steps of 2 %: fine enough that the ring keeps as much of the focus
// colour as it can.
constexpr int kAlphaStep = 5;

// A child of the control that covers it whole and is kept above its other children.
class FocusRing final : public QWidget {
public:
    FocusRing(QWidget* control, std::function<QColor()> background)
        : QWidget(control), control_(control), background_(std::move(background)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        control_->installEventFilter(this);
        cover();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_) {
            switch (event->type()) {
                case QEvent::Resize:
                case QEvent::FocusIn:
                case QEvent::ChildAdded:
                    cover();
                    break;
                case QEvent::FocusOut:
                    update();
                    break;
                default:
                    break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent* /*event*/) override {
        if (!control_->hasFocus()) {
            return;
        }
        QPainter painter(this);
        QPen ring(color(), kRingWidth);
        ring.setJoinStyle(Qt::MiterJoin);
        painter.setPen(ring);
        const qreal inset = kRingInset + kRingWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    void cover() {
        setGeometry(control_->rect());
        raise();
        update();
    }

    // The focus colour laid ever more thickly with black on a light background, with white on a
    // dark one, until it stands out against everything around it.
    QColor color() const {
        const QPalette& palette = control_->palette();
        const QColor behind = background_ ? background_() : palette.color(QPalette::Window);
        const QColor button = palette.color(QPalette::Button);
        const std::vector<QColor> around = {
            behind, palette.color(QPalette::Window), palette.color(QPalette::Base),
            button.lighter(kFaceLighter), button.darker(kFaceDarker)};
        const QColor preferred = composited(LxColor::focusIndicator(), behind);
        const QColor extreme = contrastRatio(Qt::black, behind) >= contrastRatio(Qt::white, behind)
                                   ? QColor(Qt::black)
                                   : QColor(Qt::white);
        for (int alpha = 0; alpha < 255; alpha += kAlphaStep) {
            QColor layer = extreme;
            layer.setAlpha(alpha);
            const QColor ring = composited(layer, preferred);
            if (std::ranges::all_of(around, [&ring](const QColor& beside) {
                    return contrastRatio(ring, composited(beside, Qt::white)) >= kRingContrast;
                })) {
                return ring;
            }
        }
        return extreme;
    }

    QWidget* control_;
    std::function<QColor()> background_;
};

}  // namespace

void showFocusRing(QWidget* control, std::function<QColor()> background) {
    new FocusRing(control, std::move(background));
}

void showFocusRings(QWidget& root) {
    for (QWidget* control : root.findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            showFocusRing(control);
        }
    }
}

}  // namespace lx
