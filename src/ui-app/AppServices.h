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

    // AppContext::shared()'s engine, AppUserInterface::shared(), the file dialog panel and the
    // freedesktop workspace.
    static AppServices shared();

    // Qt's file dialog, with the kit's focus ring on its controls as on the window's own.
    static platform::qt::SavePanel fileDialogPanel();
};
