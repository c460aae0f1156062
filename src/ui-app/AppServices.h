#pragma once

#include <memory>

#include "app/manager/CombineManager.h"
#include "platform/qt/SavePanel.h"
#include "platform/qt/Workspace.h"
#include "ui-app/hud/AppUserInterface.h"

// What the main window's views work with: the combine engine (and through it the application
// events), the holder of the main window, the save panel and the desktop's workspace. The
// application's own come from `shared()`; a test hands in its own engine, panel and workspace.
//
// Example:
//   auto* pane = new OutputProfileView(AppServices::shared());
struct AppServices {
    std::shared_ptr<CombineManager> engine;
    // Not owned; outlives the views.
    AppUserInterface* userInterface = nullptr;
    platform::qt::SavePanel savePanel;
    std::shared_ptr<platform::qt::Workspace> workspace;

    // AppContext::shared()'s engine, AppUserInterface::shared(), Qt's file dialog and the
    // freedesktop workspace.
    static AppServices shared();
};

// The application's save panel: Qt's file dialog as a sheet on the window, keeping no memory of
// its own between two saves (the output pane names the folder to open in), and passing the
// window's own keys (QShortcut children: Ctrl+W, Ctrl+Q) on as every sheet does: the panel
// closes as cancelled, then the key does what it does in the window.
platform::qt::SavePanel appSavePanel();
