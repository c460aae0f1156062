#include "ui-app/AppServices.h"

#include <utility>

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QShortcut>

#include "app/manager/AppContext.h"
#include "platform/qt/FreedesktopWorkspace.h"

AppServices AppServices::shared() {
    return {AppContext::shared().combineManager(), &AppUserInterface::shared(), appSavePanel(),
            std::make_shared<platform::qt::FreedesktopWorkspace>()};
}

namespace {

// The copy closes the panel, as cancelled, and then lets the window's shortcut act.
void passOnWindowKeys(const QWidget& window, QDialog* panel) {
    for (QShortcut* original : window.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
        if (!original->isEnabled() || original->context() != Qt::WindowShortcut) {
            continue;
        }
        auto* copy = new QShortcut(original->key(), panel);
        QObject::connect(copy, &QShortcut::activated, panel,
                         [panel, original = QPointer<QShortcut>(original)] {
                             panel->reject();
                             if (original) {
                                 emit original->activated();
                             }
                         });
    }
}

}  // namespace

// A panel made anew for each save remembers no folder: one it remembered would be that of the
// last save chosen, also of one that then failed.
platform::qt::SavePanel appSavePanel() {
    return [](QWidget* window, const platform::qt::SavePanelOptions& options,
              platform::qt::SavePanelCompletion completion) {
        const QList<QDialog*> before = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        platform::qt::fileDialogSavePanel()(window, options, std::move(completion));
        for (QDialog* dialog : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (!before.contains(dialog)) {
                passOnWindowKeys(*window, dialog);
            }
        }
    };
}
