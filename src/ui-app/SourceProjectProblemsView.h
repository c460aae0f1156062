#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QLabel>
#include <QWidget>

#include "app/manager/CombineSource.h"
#include "platform/qt/Sheet.h"

class ProblemListView;

// The problems of one rejected source, by topic, under fixed titles. The problems are views of
// the texts of the result the section was made from, valid as long as that result lives.
struct ProblemSection {
    std::string title;
    std::vector<std::string_view> problems;

    bool operator==(const ProblemSection&) const = default;
};

// One section for each field of `result` that is present (an empty text or list included), in
// this order: "CURRENCY", "DAILY WORKING HOURs", "PROJECT TEAM (resource)", "CALENDAR (working and
// non-working days)", "DATE POLICY", "LINK TYPE". Texts are kept as they are, repeats included,
// and viewed where `result` holds them, not copied.
std::vector<ProblemSection> problemSections(const CombineSource::ValidationResult& result);
// The sections would view the texts of a result that is gone.
std::vector<ProblemSection> problemSections(const CombineSource::ValidationResult&& result) =
    delete;

// The content of the problems sheet: "Some issues found:", the sections in a scrolling list
// (ProblemListView: each problem a bullet "・" and its text) and "Close", which calls `dismiss`
// and nothing else.
//
// At body text of up to 11 points (at 96 dots per inch: the default of the common desktops) the
// sheet is 420 × 300 and a problem shows on at most two lines, cut with "…". A larger font
// scales that size up, within the screen, and the sheet grows further with its content, as far
// as the screen allows; problems then wrap on as many lines as they need, and lay themselves
// out again when the sheet is resized. A change of the application's font while the sheet
// shows is followed. However many problems there are, the sheet is made, sized and shown
// laying out only the problems that show, and their texts are not copied: the list shows them
// where `validationResult` holds them, and keeps it. A null result shows no section.
//
// Example:
//   platform::qt::sheet(this, lx::isSomeBinding(state), [state](auto dismiss) {
//       return new SourceProjectProblemsView(state->value().value_or(nullptr), dismiss);
//   });
class SourceProjectProblemsView final : public QWidget {
public:
    SourceProjectProblemsView(
        std::shared_ptr<const CombineSource::ValidationResult> validationResult,
        platform::qt::Dismiss dismiss, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    // Takes the size and the line limit of the application's font of the moment.
    void fitToFont();

    QLabel* header_ = nullptr;
    ProblemListView* list_ = nullptr;
    QWidget* footer_ = nullptr;
};
