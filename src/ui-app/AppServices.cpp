/*
 * Builds the application's shared services, each call a fresh freedesktop workspace, and a save
 * panel whose dialog gets the kit's focus rings on its controls.
 */
#include "ui-app/AppServices.h"

#include "app/manager/AppContext.h"
#include "platform/qt/FreedesktopWorkspace.h"
#include "ui-kit/LxFocusRing.h"

AppServices AppServices::shared() {
    return {AppContext::shared().combineManager(), &AppUserInterface::shared(), fileDialogPanel(),
            std::make_shared<platform::qt::FreedesktopWorkspace>()};
}

platform::qt::SavePanel AppServices::fileDialogPanel() {
    return platform::qt::fileDialogSavePanel([](QWidget& dialog) { lx::showFocusRings(dialog); });
}
