#pragma once

#include <string>
#include <vector>

#include <QWidget>

class LineLimitedLabel;
class PaneScrollArea;
class QLabel;

#include "app/manager/CombineSource.h"
#include "platform/qt/Sheet.h"

// The problems of one rejected source, by topic, under fixed titles.
struct ProblemSection {
    std::string title;
    std::vector<std::string> problems;

    bool operator==(const ProblemSection&) const = default;
};

// One section for each field of `result` that is present (an empty text or list included), in
// this order: "CURRENCY", "DAILY WORKING HOURs", "PROJECT TEAM (resource)", "CALENDAR (working and
// non-working days)", "DATE POLICY", "LINK TYPE". Texts are kept as they are, repeats included.
std::vector<ProblemSection> problemSections(const CombineSource::ValidationResult& result);

// The content of the problems sheet: "Some issues found:", the sections in a scrolling list
// (each problem a bullet "・" and its text) and "Close", which calls `dismiss` and nothing else.
//
// At body text of up to 11 points (at 96 dots per inch: the default of the common desktops) the
// sheet is 420 × 300 and a problem shows on at most two lines, cut with "…". A larger font
// scales that size up, within the screen, and the sheet grows further with its content, as far
// as the screen allows; problems then wrap on as many lines as they need, and lay themselves
// out again when the sheet is resized. A change of the application's font while the sheet
// shows is followed.
//
// Example:
//   platform::qt::sheet(this, lx::isSomeBinding(state), [state](auto dismiss) {
//       return new SourceProjectProblemsView(state->value().value_or({}), dismiss);
//   });
class SourceProjectProblemsView final : public QWidget {
public:
    SourceProjectProblemsView(const CombineSource::ValidationResult& validationResult,
                              platform::qt::Dismiss dismiss, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    // Takes the size and the line limit of the application's font of the moment.
    void fitToFont();

    QLabel* header_ = nullptr;
    PaneScrollArea* list_ = nullptr;
    QWidget* footer_ = nullptr;
    std::vector<LineLimitedLabel*> problemTexts_;
};

// A section title of the problems sheet.
class SourceProjectProblemsSectionView final : public QWidget {
public:
    explicit SourceProjectProblemsSectionView(const QString& title, QWidget* parent = nullptr);
};

// One problem of the sheet: the bullet, then the text on at most two lines (a limit the sheet
// lifts at larger fonts).
class SourceProjectProblemsRowView final : public QWidget {
public:
    explicit SourceProjectProblemsRowView(const QString& problem, QWidget* parent = nullptr);

    LineLimitedLabel* text() const { return text_; }

private:
    LineLimitedLabel* text_ = nullptr;
};
