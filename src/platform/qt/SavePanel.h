#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

// The save panel: asks the user where a new file goes, as a sheet on a window.
namespace platform::qt {

// What the panel asks, by name: {.allowedFileTypes = {"orb"}, .allowsOtherFileTypes = false}.
struct SavePanelOptions {
    // Extensions without the dot; the chosen name ends in one of them.
    std::vector<std::string> allowedFileTypes = {};
    // Whether a name may end in an extension not listed (otherwise the first allowed one is
    // added to it).
    bool allowsOtherFileTypes = true;
    // The name offered in the name field.
    std::string nameFieldStringValue = {};
    // The folder the panel opens in; with none, or one that is no folder (any more), the user's
    // documents folder, else the home folder.
    std::optional<std::filesystem::path> directory = std::nullopt;

    bool operator==(const SavePanelOptions&) const = default;
};

// Receives the chosen path, or none when the user cancelled; called once, on the main thread.
using SavePanelCompletion = std::function<void(const std::optional<std::filesystem::path>&)>;

// Shows a save panel with `options` as a sheet on `window` and returns at once; the completion
// follows when the panel closes. A seam, so that views can be driven without a real panel.
using SavePanel =
    std::function<void(QWidget* window, const SavePanelOptions&, SavePanelCompletion)>;

// The panel of Qt's own file dialog: window-modal on the window, without minimise or maximise
// buttons, its whole frame in the free area of its screen, opened in the options' folder; one
// filter of the allowed types, the name field filled, and confirmation before an existing file is
// replaced (asked for the name as it will be saved, extension included). It remembers nothing
// between two saves. The window's own keys (its QShortcut children: Ctrl+W, Ctrl+Q) work in it as
// in every sheet: the panel closes as cancelled, then the key does what it does in the window.
//
// `finish`, when given, is called with each dialog once it is built and before it shows: the
// application adds there what it draws on every window of its own (its focus indication).
SavePanel fileDialogSavePanel(std::function<void(QWidget& dialog)> finish = {});

// `fileName` as the panel saves it: unchanged when other types are allowed, there are none, or
// its extension is allowed (letter case ignored); else with ".<first allowed type>" added
// ("plan.txt" -> "plan.txt.orb").
QString withAllowedFileType(const QString& fileName, const SavePanelOptions& options);

}  // namespace platform::qt
