#include "platform/foundation/FailureReport.h"

#include <atomic>
#include <cstdio>

#include "platform/foundation/UnicodeText.h"

namespace platform {
namespace {

void writeToStandardError(ReportLevel, std::string_view message, const CallSite&) {
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Constant-initialised, so a writer installed while the program starts is never overwritten.
constinit std::atomic<ReportWriter> installedWriter{nullptr};

}  // namespace

void setReportWriter(ReportWriter writer) {
    installedWriter.store(writer, std::memory_order_release);
}

void reportFailure(ReportLevel level, std::string_view message, CallSite site) {
    const ReportWriter writer = installedWriter.load(std::memory_order_acquire);
    (writer != nullptr ? writer : writeToStandardError)(level, message, site);
}

std::string failureMessage(std::string_view description, std::string_view localizedDescription) {
    // A description often carries a path or a document's text (a file system failure, a value
    // that did not decode), and the same text is shown in dialogs as it is; only the line
    // written takes its line feeds and tabs as "\xNN".
    std::string message(description);
    if (!message.empty()) {
        message += ": ";
    }
    appendWithoutControls(message, localizedDescription, false);
    return message;
}

}  // namespace platform
