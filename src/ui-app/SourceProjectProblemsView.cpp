#include "ui-app/SourceProjectProblemsView.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/WindowFramePlacement.h"
#include "ui-app/ProblemListView.h"
#include "ui-app/ViewStyle.h"
#include "ui-kit/LxColor.h"
#include "ui-kit/LxFocusRing.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr int kHeaderPadding = 8;
constexpr int kProblemLines = 2;

QString localized(const char* key) {
    return QCoreApplication::translate("SourceProjectProblemsView", key);
}

void addText(std::vector<ProblemSection>& sections, const char* title,
             const std::optional<std::string>& text) {
    if (text) {
        sections.push_back({title, {*text}});
    }
}

void addList(std::vector<ProblemSection>& sections, const char* title,
             const std::optional<std::vector<std::string>>& texts) {
    if (texts) {
        sections.push_back({title, std::vector<std::string_view>(texts->begin(), texts->end())});
    }
}

}  // namespace

// Presence decides, not emptiness: a present empty text still names a disagreement. The texts
// are viewed, not copied: a refused team can bring a problem for each of thousands of members.
std::vector<ProblemSection> problemSections(const CombineSource::ValidationResult& result) {
    std::vector<ProblemSection> sections;
    addText(sections, "CURRENCY", result.currency);
    addText(sections, "DAILY WORKING HOURs", result.dialyWorkingHours);
    addList(sections, "PROJECT TEAM (resource)", result.resources);
    addList(sections, "CALENDAR (working and non-working days)", result.calendars);
    addText(sections, "DATE POLICY", result.datePolicy);
    addText(sections, "LINK TYPE", result.linkType);
    return sections;
}

SourceProjectProblemsView::SourceProjectProblemsView(
    std::shared_ptr<const CombineSource::ValidationResult> validationResult,
    platform::qt::Dismiss dismiss, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new QLabel(localized("Some issues found:"));
    header_->setTextFormat(Qt::PlainText);
    header_->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    lx::followTextColor(header_, [this] {
        return lx::readableTextColor(LxColor::systemRed(), lx::sheetBackground(this));
    });
    layout->addWidget(header_);

    list_ = new ProblemListView(std::move(validationResult));
    layout->addWidget(list_, 1);

    footer_ = new QWidget;
    auto* footer = new QHBoxLayout(footer_);
    footer->setContentsMargins(0, kHeaderPadding, 0, kHeaderPadding);
    footer->addStretch(1);
    auto* close = new QPushButton(localized("Close"));
    close->setObjectName("problemsCloseButton");
    lx::showFocusRing(close, [this] { return lx::sheetBackground(this); });
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) {
            dismiss();
        }
    });
    footer->addWidget(close);
    footer->addSpacing(lx::defaultPadding(this));
    layout->addWidget(footer_);
    lx::followAppearance(this, [this] { fitToFont(); });
}

// At the default font the sizes are the sheet's own; a larger one would cut the problems
// (the user could not read why a plan was refused) and crowd the fixed size.
void SourceProjectProblemsView::fitToFont() {
    const double scale = lx::sheetFontScale(*this);
    const bool larger = scale > 1;
    list_->setProblemLineLimit(larger ? std::nullopt : std::optional<int>(kProblemLines));
    if (!larger) {
        setFixedSize(kWidth, kHeight);
        return;
    }
    setMinimumSize(QSize(qRound(kWidth * scale), qRound(kHeight * scale))
                       .boundedTo(platform::qt::roomOnScreen(*this)));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    updateGeometry();
}

// As tall as the problems need at the width the sheet starts with, with header and footer; the
// window that shows the sheet keeps that within the screen, so no more problems are laid out
// than the tallest sheet the screen has room for shows.
QSize SourceProjectProblemsView::sizeHint() const {
    if (minimumSize() == maximumSize()) {
        return minimumSize();
    }
    const int width = std::max(minimumWidth(), layout()->minimumSize().width());
    const int room =
        std::min(platform::qt::roomOnScreen(*this).height(), screen()->availableSize().height());
    const int height = header_->sizeHint().height() + list_->rowsHeight(width, room) +
                       footer_->sizeHint().height();
    return {width, std::max(minimumHeight(), height)};
}
