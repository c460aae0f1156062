#include "ui-app/OutputProfileView.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/manager/TemporaryItems.h"
#include "platform/qt/Binding.h"
#include "platform/qt/Sheet.h"
#include "platform/qt/ViewBindings.h"
#include "ui-app/OutputProfileContentView.h"
#include "ui-app/OutputView.h"
#include "ui-app/ViewStyle.h"
#include "ui-kit/LxRxBindings.h"
#include "utility/StringExtensions.h"

namespace {

constexpr const char* kSavedFileType = "orb";
constexpr int kMinimumWidth = 520;

QString localized(const char* key) {
    return QCoreApplication::translate("OutputProfileView", key);
}

}  // namespace

std::string defaultSaveName(const std::string& profileName) {
    return lx::isBlank(profileName) ? "Project" : profileName;
}

OutputProfileView::OutputProfileView(AppServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    lx::usePaneColours(this);
    body_ = new QStackedWidget;
    // The empty area; the pane paints the background of both pages.
    body_->addWidget(new QWidget);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(body_, 1);

    const std::shared_ptr<CombineOutput>& output = services_.engine->output();
    platform::qt::bindPublisher(
        this, output->profilePublisher(),
        [this](const CombineOutput::SharedProfile& profile) { showProfile(profile); });
    platform::qt::sheet(
        this, lx::isSomeBinding(savedOrbFile_),
        [state = savedOrbFile_, workspace = services_.workspace,
         events = services_.engine->events()](const platform::qt::Dismiss& dismiss) {
            return new OutputView(state->value().value_or(std::string()), workspace, events,
                                  dismiss);
        });
}

QWidget* OutputProfileView::makeHeader() {
    combineButton_ = new QPushButton(localized("Combine"));
    combineButton_->setObjectName("combineButton");
    // Return and Enter press a focused button, as in a dialog.
    combineButton_->setAutoDefault(true);
    combineButton_->setVisible(false);
    connect(combineButton_, &QPushButton::clicked, this, [this] { combineProjects(); });
    header_ = lx::makePaneHeader(localized("Output"), combineButton_);
    return header_;
}

// The content is made for the first profile and then kept up to date in place, so that the
// name field keeps its focus and cursor while the user types.
void OutputProfileView::showProfile(const CombineOutput::SharedProfile& profile) {
    combineButton_->setVisible(profile != nullptr);
    if (!profile) {
        body_->setCurrentIndex(0);
        if (content_ != nullptr) {
            body_->removeWidget(content_);
            content_->deleteLater();
            content_ = nullptr;
        }
        return;
    }
    if (content_ != nullptr) {
        content_->setProfile(*profile);
        return;
    }
    const std::shared_ptr<CombineOutput>& output = services_.engine->output();
    content_ = new OutputProfileContentView(*profile, projectNameBinding(output),
                                            sourceProjectLayoutOptionBinding(output));
    body_->addWidget(content_);
    body_->setCurrentWidget(content_);
}

// The panel opens in the folder of the last save that succeeded, which `savedOrbFile_` holds; a
// save that failed is never stored there.
std::optional<std::filesystem::path> OutputProfileView::lastSavedFolder() const {
    if (!savedOrbFile_->value()) {
        return std::nullopt;
    }
    return std::filesystem::path(*savedOrbFile_->value()).parent_path();
}

// The engine combines over snapshots of the profile and the list taken when it starts, so the
// background job shares nothing the main thread changes.
void OutputProfileView::combineProjects() {
    if (combining_) {
        return;
    }
    combining_ = true;
    services_.engine->combineForSaving(
        [view = QPointer<OutputProfileView>(this)](const std::optional<LxFile>& package) {
            if (view) {
                view->finishCombine(package);
            }
        });
}

void OutputProfileView::finishCombine(const std::optional<LxFile>& package) {
    combining_ = false;
    if (package) {
        presentSavePanel(*package);
    }
}

// Without a profile (the list was cleared meanwhile) or a window there is nowhere to ask. The
// combined package is only a source for the copy: it goes once the copy is done, the save was
// cancelled or there was no one to ask.
void OutputProfileView::presentSavePanel(const LxFile& package) {
    const CombineOutput::SharedProfile& profile = services_.engine->output()->profile();
    QWidget* window = services_.userInterface->mainWindow();
    if (!profile || window == nullptr) {
        removeTemporaryItem(package);
        return;
    }
    const platform::qt::SavePanelOptions options{
        .allowedFileTypes = {kSavedFileType},
        .allowsOtherFileTypes = false,
        .nameFieldStringValue = defaultSaveName(profile->name),
        .directory = lastSavedFolder()};
    services_.savePanel(window, options,
                        [view = QPointer<OutputProfileView>(this),
                         package](const std::optional<std::filesystem::path>& destination) {
                            if (view && destination) {
                                view->save(package, *destination);
                            } else {
                                removeTemporaryItem(package);
                            }
                        });
}

// The handler holds the state and the engine lets go of it on the main queue: with the view gone
// meanwhile the save still completes, and the state goes on the main thread, where its
// observers live.
void OutputProfileView::save(const LxFile& package, const std::filesystem::path& destination) {
    services_.engine->saveCombined(
        package, destination,
        [state = savedOrbFile_, saved = LxFile(destination).pathString()](bool copied) {
            if (copied) {
                state->change(saved);
            }
        });
}

// The content's needs follow from its fixed texts and the font: a content made for an empty
// profile, measured once per font and style, stands for every profile.
QSize OutputProfileView::minimumSizeHint() const {
    if (!contentMinimumWidth_) {
        const std::shared_ptr<CombineOutput>& output = services_.engine->output();
        OutputProfileContentView probe(CombineOutput::Profile{}, projectNameBinding(output),
                                       sourceProjectLayoutOptionBinding(output));
        probe.setFont(font());
        probe.setStyle(style());
        contentMinimumWidth_ = probe.minimumWidthForContent();
    }
    return QWidget::minimumSizeHint().expandedTo(
        QSize(std::max(kMinimumWidth, *contentMinimumWidth_), 0));
}

void OutputProfileView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        contentMinimumWidth_.reset();
        updateGeometry();
    }
}

void OutputProfileView::paintEvent(QPaintEvent* /*event*/) {
    lx::paintPane(*this, *header_);
}
