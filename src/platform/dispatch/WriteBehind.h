#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/OrderedPipeline.h"

namespace platform {

// Hands the pieces of a byte stream to `write`, in order, on a worker of the pool, while the
// caller goes on making the next ones. Rendering a large document and copying it into a file
// then take the longer of the two instead of their sum: the copy into the system's file cache
// faults in fresh memory page by page, which on a large file costs as long as the rendering.
//
// At most `waiting` pieces wait to be written, each copied into a buffer that is used again,
// so the memory stays bounded whatever the length of the stream; add() waits while they are
// all taken. What `write` throws is thrown again by the next add() or by finish(), and nothing
// after the failed piece is written. Destroyed without finish(), it drops the pieces still
// waiting and only lets the piece being written finish, so that a caller giving up on a failure
// of its own does not wait for the rest. One thread adds and finishes.
//
// The worker starts with the second piece: a stream of one piece (a small document) is written
// by finish() on the caller's thread, as there is nothing to make meanwhile.
//
// Example:
//   platform::AtomicFileWriter file(path);
//   {
//       platform::WriteBehind behind([&file](std::string_view piece) { file.write(piece); });
//       encoder.encodeInPieces(value, 1 << 20, [&](std::string_view piece) { behind.add(piece); });
//       behind.finish();
//   }
//   file.commit();
class WriteBehind {
public:
    explicit WriteBehind(std::function<void(std::string_view)> write, std::size_t waiting = 4);
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Queues a copy of `piece`; an empty piece is passed over.
    void add(std::string_view piece);

    // Waits until every piece is written.
    void finish();

private:
    // Queues `buffer` to be written; the pipeline hands it back once written, to be used again.
    void writeBehind(std::string buffer);

    const std::function<void(std::string_view)> write_;
    const std::size_t mostWaiting_;
    // The first piece, held until a second one starts the pipeline.
    std::string first_;
    // Last: destroyed first, while the writing it waits for may still use the rest.
    std::optional<dispatch::OrderedPipeline<std::string>> pipeline_;
};

}  // namespace platform
