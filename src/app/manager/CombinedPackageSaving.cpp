// The combine as the user asks for it, and the save of its package to the file the user chose:
// the work runs on the background queue, the overlay and the outcome reach the main queue.
#include <exception>
#include <string>
#include <utility>

#include "app/manager/CombineManager.h"
#include "app/manager/TemporaryItems.h"
#include "utility/LxAsync.h"
#include "zip/LxZip.h"

// The overlay is dismissed before the outcome is reported or handed on, as after a load.
void CombineManager::combineForSaving(CombinedHandler combined) {
    events_.hudPresentingRequest()->sendOnMain(std::string("Combining ..."));
    LxAsync::background([self = shared_from_this(), combined = std::move(combined)]() mutable {
        std::optional<LxFile> package = self->combine();
        self->events_.hudDismissingRequest()->sendOnMain({});
        if (!package) {
            self->events_.failurePresentRequest()->sendOnMain("Combining failed");
        }
        LxAsync::main([combined = std::move(combined), package = std::move(package)] {
            if (combined) {
                combined(package);
            }
        });
    });
}

// Never removes the chosen file first: it is replaced only by a complete copy that reads back
// whole. This read of the copy is the one check a combined package gets: it covers the package
// as written and everything since, the copy included. The handler is handed on to the main
// queue, never copied, so that what it holds is let go of on the main thread, where its
// observers live.
void CombineManager::saveCombined(const LxFile& package, const std::filesystem::path& destination,
                                  SavedHandler saved) {
    LxAsync::background(
        [events = events_, package, destination, saved = std::move(saved)]() mutable {
            bool copied = true;
            try {
                LxZip::copyArchive(package.url(), destination);
            } catch (const std::exception&) {
                copied = false;
            }
            removeTemporaryItem(package);
            if (!copied) {
                events.failurePresentRequest()->sendOnMain("Failed to save!");
            }
            LxAsync::main([saved = std::move(saved), copied] {
                if (saved) {
                    saved(copied);
                }
            });
        });
}
