#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A document's text while its project is made of it and a copy of it is written out, side by
// side, and everything about letting its bytes go meanwhile. A large plan's text is hundreds of
// megabytes and its project grows as the text is read, so the bytes of each run of tasks go
// back to the system once the run has been read and they are in the copy. Should the text be
// read whole after all, what went is read back from the copy, through a descriptor opened on it
// as it was begun: the bytes written stay readable there whatever becomes of the copy afterwards
// (a full disk or a file-size limit that cuts it short, its removal), so a reading of the text
// never depends on the copy being completed. Nothing goes while there is no such descriptor.
//
// The copy is written by one thread while others read: writeCopy() on one; forReadingInRuns(),
// runRead() and whole() on any, at once.
//
// Example:
//   DocumentText text(std::move(unpacked));
//   concurrentPerform(2, [&](std::size_t part) {
//       if (part == 0) { written = text.writeCopy(folder / "project.moc"); }
//       else { read = projectOfDocumentText(text); }
//   });
class DocumentText {
public:
    // How the bytes of a run read are let go: by default the whole pages inside them go back to
    // the system (platform::releaseWholePages), and then read as zeros.
    using LetGo = std::function<void(char* data, std::size_t size)>;

    // How much of the text the copy is written at a time: runs read go as these land.
    static constexpr std::size_t kCopyStep = std::size_t{8} << 20;

    explicit DocumentText(std::string text, LetGo letGo = {});
    ~DocumentText();
    DocumentText(const DocumentText&) = delete;
    DocumentText& operator=(const DocumentText&) = delete;

    std::size_t size() const { return text_.size(); }

    // Writes the text as the whole file at `path`, `step` bytes at a time, unflushed (a working
    // copy does not outlive the machine) and all or nothing (platform::AtomicFileWriter). False
    // when it cannot be written. Once only.
    bool writeCopy(const std::filesystem::path& path, std::size_t step = kCopyStep) noexcept;

    // The text to be read in runs: the bytes of a run told read (runRead) may be gone, zeros in
    // their place; every other byte stays as it is until whole() is called.
    std::string_view forReadingInRuns() const { return text_; }
    // The bytes [begin, end) have been read and are not read again unless whole() is called:
    // they go once they are in the copy.
    void runRead(std::size_t begin, std::size_t end);
    // The whole text, what went read back from the copy first; nothing goes after. Throws
    // platform::FileSystemError when what went cannot be read back.
    std::string_view whole();

private:
    using Run = std::pair<std::size_t, std::size_t>;

    // With lock_ held: lets go of the runs read whose bytes are in the copy.
    void letGoOfCopiedRuns();
    void copiedUpTo(std::size_t length);

    std::string text_;
    const LetGo letGo_;
    std::mutex lock_;
    // The copy as it is written, read through its own descriptor; -1 while there is none.
    int copy_ = -1;
    std::filesystem::path copyPath_;
    std::size_t copiedLength_ = 0;
    // The runs read and still here, and those gone, as [begin, end) in the text.
    std::vector<Run> runsRead_;
    std::vector<Run> runsGone_;
    bool keepingWhole_ = false;
};
