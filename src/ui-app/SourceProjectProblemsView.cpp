#include "ui-app/SourceProjectProblemsView.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/WindowFramePlacement.h"
#include "ui-app/LineLimitedLabel.h"
#include "ui-app/PaneScrollArea.h"
#include "ui-app/ViewStyle.h"
#include "ui-kit/LxColor.h"
#include "ui-kit/LxFocusRing.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 300;
constexpr int kHeaderPadding = 8;
constexpr int kSectionTopPadding = 15;
constexpr int kRowPadding = 3;
constexpr int kBulletSpacing = 2;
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
        sections.push_back({title, *texts});
    }
}

QWidget* problemList(const CombineSource::ValidationResult& result, int margin,
                     std::vector<LineLimitedLabel*>& texts) {
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(0);
    for (const ProblemSection& section : problemSections(result)) {
        layout->addWidget(
            new SourceProjectProblemsSectionView(QString::fromStdString(section.title)));
        for (const std::string& problem : section.problems) {
            auto* row = new SourceProjectProblemsRowView(QString::fromStdString(problem));
            texts.push_back(row->text());
            layout->addWidget(row);
        }
    }
    layout->addStretch(1);
    return list;
}

}  // namespace

// Presence decides, not emptiness: a present empty text still names a disagreement.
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
    const CombineSource::ValidationResult& validationResult, platform::qt::Dismiss dismiss,
    QWidget* parent)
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

    list_ = new PaneScrollArea;
    list_->setObjectName("problemList");
    list_->setWidget(problemList(validationResult, kHeaderPadding, problemTexts_));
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
    for (LineLimitedLabel* text : problemTexts_) {
        text->setLineLimit(larger ? std::numeric_limits<int>::max() : kProblemLines,
                           larger ? Qt::ElideNone : Qt::ElideRight);
    }
    if (!larger) {
        setFixedSize(kWidth, kHeight);
        return;
    }
    setMinimumSize(QSize(qRound(kWidth * scale), qRound(kHeight * scale))
                       .boundedTo(platform::qt::roomOnScreen(*this)));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    updateGeometry();
}

// As tall as the problems need at the width the sheet starts with, with header and footer;
// the window that shows the sheet keeps that within the screen.
QSize SourceProjectProblemsView::sizeHint() const {
    if (minimumSize() == maximumSize()) {
        return minimumSize();
    }
    const int width = std::max(minimumWidth(), layout()->minimumSize().width());
    const int height = header_->sizeHint().height() + list_->widget()->heightForWidth(width) +
                       footer_->sizeHint().height();
    return {width, std::max(minimumHeight(), height)};
}

SourceProjectProblemsSectionView::SourceProjectProblemsSectionView(const QString& title,
                                                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kSectionTopPadding, 0, 0);
    QLabel* label = lx::verbatimLabel(title);
    lx::followTextColor(label, [this] {
        return lx::readableTextColor(LxColor::secondaryLabel(), lx::sheetBackground(this));
    });
    layout->addWidget(label);
    layout->addStretch(1);
}

SourceProjectProblemsRowView::SourceProjectProblemsRowView(const QString& problem, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kRowPadding, 0, kRowPadding);
    layout->setSpacing(kBulletSpacing);
    auto* bullet = new QLabel(localized("・"));
    bullet->setTextFormat(Qt::PlainText);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    // Not aligned: an aligned item keeps its natural width instead of wrapping to the row's.
    text_ = new LineLimitedLabel(problem, kProblemLines, Qt::ElideRight);
    layout->addWidget(text_, 1);
}
