#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/CallSite.h"

// How the platform's services report a failure they have no caller to hand to: work that threw
// on a queue, a worker pool that cannot grow, a settings file that cannot be read.
//
// The platform writes no log of its own: the program's log installs a writer (LxLog does so as
// the program starts), and until one is installed each report is one line on standard error.
// Any thread may report; a fatal report does not stop the program.
//
// Example:
//   platform::reportFailure(platform::ReportLevel::error,
//                           platform::failureMessage("Worker pool cannot grow", error.what()));
namespace platform {

enum class ReportLevel { warning, error, fatal };

using ReportWriter = void (*)(ReportLevel level, std::string_view message, const CallSite& site);

// Sends every later report to `writer`; null sends them to standard error again.
void setReportWriter(ReportWriter writer);

void reportFailure(ReportLevel level, std::string_view message, CallSite site = {});

// "<description>: <localized description>", or the localized description alone when
// `description` is empty. The localized description is written with its controls as "\xNN"
// (appendWithoutControls), as it may carry a path or a document's text; `description` is the
// caller's own and escapes what it takes from outside itself.
std::string failureMessage(std::string_view description, std::string_view localizedDescription);

}  // namespace platform
