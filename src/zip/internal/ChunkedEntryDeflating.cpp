#include "zip/internal/ChunkedEntryDeflating.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/OrderedPipeline.h"
#include "zip/internal/ZipArchiveWriting.h"

namespace zip_internal {

namespace {

// How far back deflate reaches: the preset dictionary of every chunk but the first.
constexpr std::size_t kWindowSize = std::size_t{1} << 15;
// More chunks deflated at once than this gain little on a desktop and take the cores of the
// rest of the app.
constexpr std::size_t kMostSideBySide = 8;
// Chunks in memory per chunk deflated at once: one being deflated, one deflated and waiting
// for its turn.
constexpr std::size_t kSlotsPerChunkDeflated = 2;
// Room beyond deflateBound(), which covers a stream's end but not a sync flush's marker.
constexpr std::size_t kFlushRoom = 64;

// Reads exactly `count` bytes at `offset`; false on an error or an early end of the file.
bool readExactly(int descriptor, char* into, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        const ssize_t read = ::pread(descriptor, into, count, static_cast<off_t>(offset));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return false;
        }
        into += read;
        count -= static_cast<std::size_t>(read);
        offset += static_cast<std::uint64_t>(read);
    }
    return true;
}

bool endsAt(int descriptor, std::uint64_t offset) {
    char probe = 0;
    for (;;) {
        const ssize_t read = ::pread(descriptor, &probe, 1, static_cast<off_t>(offset));
        if (read < 0 && errno == EINTR) {
            continue;
        }
        return read == 0;
    }
}

// The chunks of one file and how each is read.
struct ChunkedFile {
    ChunkedFile(int descriptor, std::uint64_t size)
        : descriptor(descriptor),
          size(size),
          chunkCount(static_cast<std::size_t>((size + kDeflateChunkSize - 1) / kDeflateChunkSize)) {
    }

    const int descriptor;
    const std::uint64_t size;
    const std::size_t chunkCount;
};

// One place for a chunk in flight, taken in turn by the chunks; its buffers are allocated
// once, up front.
struct Slot {
    explicit Slot(std::size_t outputCapacity)
        : input(std::make_unique_for_overwrite<char[]>(kWindowSize + kDeflateChunkSize)),
          output(std::make_unique_for_overwrite<char[]>(outputCapacity)),
          capacity(outputCapacity) {}

    std::unique_ptr<char[]> input;  // the window before the chunk, then the chunk
    std::unique_ptr<char[]> output;
    std::size_t capacity;
    std::size_t deflatedSize = 0;
    std::size_t chunkSize = 0;
    std::uint32_t crc = 0;
};

struct StreamEnd {
    void operator()(z_stream* stream) const {
        deflateEnd(stream);
        delete stream;
    }
};
using Stream = std::unique_ptr<z_stream, StreamEnd>;

// Deflate streams kept from one chunk for the next, as making one costs more than resetting
// it: as many as chunks are deflated at once.
class Streams {
public:
    explicit Streams(int level) : level_(level) {}

    // A kept stream, else a new one.
    Stream take() {
        {
            const std::lock_guard lock(mutex_);
            if (!kept_.empty()) {
                Stream stream = std::move(kept_.back());
                kept_.pop_back();
                return stream;
            }
        }
        auto made = std::make_unique<z_stream>();
        if (deflateInit2(made.get(), level_, Z_DEFLATED, -MAX_WBITS, kDeflateMemoryLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            fail();
        }
        return Stream(made.release());
    }

    void keep(Stream stream) {
        const std::lock_guard lock(mutex_);
        kept_.push_back(std::move(stream));
    }

private:
    const int level_;
    std::mutex mutex_;
    std::vector<Stream> kept_;
};

// Reads chunk `index` of `file` with the window before it into `slot` and deflates it there.
// Throws LxZipError::zipFail() when it cannot.
void deflateChunk(const ChunkedFile& file, std::size_t index, Slot& slot, z_stream& stream) {
    const std::uint64_t start = std::uint64_t{index} * kDeflateChunkSize;
    const bool last = index + 1 == file.chunkCount;
    const auto window = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, start));
    slot.chunkSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(kDeflateChunkSize, file.size - start));
    if (!readExactly(file.descriptor, slot.input.get(), window + slot.chunkSize, start - window) ||
        (last && !endsAt(file.descriptor, file.size))) {
        fail();
    }
    auto* const bytes = reinterpret_cast<Bytef*>(slot.input.get());
    if (deflateReset(&stream) != Z_OK ||
        (window > 0 && deflateSetDictionary(&stream, bytes, static_cast<uInt>(window)) != Z_OK)) {
        fail();
    }
    stream.next_in = bytes + window;
    stream.avail_in = static_cast<uInt>(slot.chunkSize);
    stream.next_out = reinterpret_cast<Bytef*>(slot.output.get());
    stream.avail_out = static_cast<uInt>(slot.capacity);
    // A sync flush ends the chunk's output on a byte boundary without ending the stream.
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Output that filled the buffer may be cut short: the bound would be wrong.
    if (last ? result != Z_STREAM_END : (result != Z_OK || stream.avail_out == 0)) {
        fail();
    }
    slot.deflatedSize = slot.capacity - stream.avail_out;
    slot.crc =
        static_cast<std::uint32_t>(libdeflate_crc32(0, slot.input.get() + window, slot.chunkSize));
}

}  // namespace

std::uint32_t addChunkedEntry(zipFile archive, const char* name, const zip_fileinfo& info,
                              int level, int descriptor, std::uint64_t size) {
    // Raw: minizip writes the bytes as they are and records the size and CRC given at the close.
    // The level only sets the header's hint bits, as for an entry minizip deflates itself.
    if (zipOpenNewFileInZip2_64(archive, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                level, 1, size >= 0xFFFFFFFFU ? 1 : 0) != ZIP_OK) {
        fail();
    }
    const ChunkedFile file(descriptor, size);
    const std::size_t sideBySide =
        std::min({platform::dispatch::workerCount(), kMostSideBySide, file.chunkCount});
    const std::size_t slotCount = std::min(sideBySide * kSlotsPerChunkDeflated, file.chunkCount);
    // The bound of a zlib stream with its header and checksum, more than a raw one needs.
    const std::size_t outputCapacity = compressBound(kDeflateChunkSize) + kFlushRoom;
    std::deque<Slot> slots;
    std::vector<Slot*> freeSlots;
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        freeSlots.push_back(&slots.emplace_back(outputCapacity));
    }
    Streams streams(level);
    uLong crc = crc32(0, nullptr, 0);
    // After what its chunks use: destroyed first, it waits for the chunks being deflated.
    platform::dispatch::OrderedPipeline<Slot*> chunks(sideBySide, slotCount);
    const auto writeNextChunk = [&] {
        Slot* const slot = chunks.next();
        if (zipWriteInFileInZip(archive, slot->output.get(),
                                static_cast<unsigned>(slot->deflatedSize)) != ZIP_OK) {
            fail();
        }
        crc = crc32_combine(crc, slot->crc, static_cast<z_off_t>(slot->chunkSize));
        freeSlots.push_back(slot);
    };
    for (std::size_t index = 0; index < file.chunkCount; ++index) {
        if (chunks.full()) {
            writeNextChunk();
        }
        Slot* const slot = freeSlots.back();
        freeSlots.pop_back();
        chunks.submit([&file, &streams, index, slot] {
            Stream stream = streams.take();
            deflateChunk(file, index, *slot, *stream);
            streams.keep(std::move(stream));
            return slot;
        });
    }
    while (chunks.pending() > 0) {
        writeNextChunk();
    }
    if (zipCloseFileInZipRaw64(archive, size, crc) != ZIP_OK) {
        fail();
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace zip_internal
