#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LxOrbinDocument/Mapper/DocumentTextMapping.h"

namespace lx::internal {

// A package's document text while it is written out and read in runs side by side: the text of
// each run goes back to the system (platform::releaseWholePages) once the run is read and its
// bytes are written out, so that the project grows as the text shrinks. Should the text be read
// whole after all, what went is read back from the written file once it is complete, and nothing
// more goes.
//
// Example:
//   DocumentTextRelease release(text, unzipped.url());
//   writing:  for each piece { writer.write(piece); release.writtenUpTo(pieceEnd); }
//             release.writeFinished(committed);
//   reading:  projectOfDocumentText(text, grain, release.release());
class DocumentTextRelease {
public:
    // `text` outlives this; `written` is where it is being written.
    DocumentTextRelease(std::string& text, std::filesystem::path written);

    // The text's first `length` bytes are in the file being written.
    void writtenUpTo(std::size_t length);
    // The file is complete at `written`, or (false) will not be.
    void writeFinished(bool written);
    // What projectOfDocumentText tells. The restoring waits for the writing to end when text
    // went (text goes only once the writing is under way, and the writing waits for nothing),
    // and throws platform::FileSystemError when the file cannot be read back as the text.
    TextRelease release();

private:
    void restore();
    // With lock_ held: lets go of the runs read whose bytes are written.
    void releaseWrittenRuns();

    std::string& text_;
    const std::filesystem::path written_;
    std::mutex lock_;
    std::condition_variable finished_;
    // The runs read and not yet let go, as [begin, end) in the text.
    std::vector<std::pair<std::size_t, std::size_t>> runsRead_;
    std::size_t writtenLength_ = 0;
    // Set once the writing ends: whether the file is complete.
    std::optional<bool> complete_;
    bool keeping_ = false;
    bool released_ = false;
};

}  // namespace lx::internal
