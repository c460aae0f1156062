#include "platform/http/ContentDecoder.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <cstdint>
#include <new>
#include <zlib.h>
#include <zstd.h>

#include "platform/http/FieldText.h"

namespace platform::http {

namespace internal {

class CodingStage {
public:
    enum class Outcome { decoded, invalid, refused };
    using Next = std::function<bool(const char* bytes, std::size_t count)>;

    explicit CodingStage(std::string coding) : coding_(std::move(coding)) {}
    virtual ~CodingStage() = default;
    CodingStage(const CodingStage&) = delete;
    CodingStage& operator=(const CodingStage&) = delete;

    const std::string& coding() const { return coding_; }

    // Decodes `count` more bytes and hands what they give to `next`.
    virtual Outcome decode(const char* bytes, std::size_t count, const Next& next) = 0;
    // Whether the coded data has come to its end, or none has come at all.
    virtual bool ended() const = 0;

protected:
    // What each call of the library may give at most before it is handed on.
    static constexpr std::size_t kPieceSize = 16 * 1024;

    std::array<char, kPieceSize> piece_{};

private:
    std::string coding_;
};

}  // namespace internal

namespace {

using internal::CodingStage;
using Outcome = CodingStage::Outcome;

// The most codings one body may name: libcurl's own bound, as each one holds a decoder's
// buffers and a peer could name thousands.
constexpr std::size_t kMaximumCodings = 5;

class ZlibStage : public CodingStage {
public:
    // `windowBits`: 15 + 32 takes the gzip or the zlib format; 15 the zlib format alone.
    ZlibStage(std::string coding, int windowBits, bool mayBeRaw)
        : CodingStage(std::move(coding)), mayBeRaw_(mayBeRaw) {
        start(windowBits);
    }
    // What inflateEnd answers matters only to a stream still in use.
    ~ZlibStage() override { static_cast<void>(inflateEnd(&stream_)); }

    Outcome decode(const char* bytes, std::size_t count, const Next& next) override {
        if (count == 0) {
            return Outcome::decoded;
        }
        if (ended_) {
            return Outcome::invalid;
        }
        const bool firstBytes = !received_;
        received_ = true;
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        stream_.avail_in = static_cast<uInt>(count);
        do {
            stream_.next_out = reinterpret_cast<Bytef*>(piece_.data());
            stream_.avail_out = static_cast<uInt>(piece_.size());
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_DATA_ERROR && mayBeRaw_ && firstBytes && stream_.total_out == 0) {
                // Some servers send "deflate" without the zlib format's frame around it, as
                // libcurl has long accepted: read it again from its first byte as raw deflate.
                if (inflateEnd(&stream_) != Z_OK) {
                    return Outcome::invalid;
                }
                start(-MAX_WBITS);
                mayBeRaw_ = false;
                stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
                stream_.avail_in = static_cast<uInt>(count);
                continue;
            }
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return Outcome::invalid;
            }
            const std::size_t produced = piece_.size() - stream_.avail_out;
            if (produced > 0 && !next(piece_.data(), produced)) {
                return Outcome::refused;
            }
            if (result == Z_STREAM_END) {
                ended_ = true;
                return stream_.avail_in == 0 ? Outcome::decoded : Outcome::invalid;
            }
        } while (stream_.avail_in > 0 || stream_.avail_out == 0);
        return Outcome::decoded;
    }

    bool ended() const override { return ended_ || !received_; }

private:
    void start(int windowBits) {
        stream_ = z_stream{};
        const int result = inflateInit2(&stream_, windowBits);
        if (result != Z_OK) {
            throw std::bad_alloc();
        }
    }

    z_stream stream_{};
    bool mayBeRaw_;
    bool received_ = false;
    bool ended_ = false;
};

class BrotliStage : public CodingStage {
public:
    explicit BrotliStage(std::string coding)
        : CodingStage(std::move(coding)),
          state_(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {
        if (state_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~BrotliStage() override { BrotliDecoderDestroyInstance(state_); }

    Outcome decode(const char* bytes, std::size_t count, const Next& next) override {
        if (count == 0) {
            return Outcome::decoded;
        }
        if (ended_) {
            return Outcome::invalid;
        }
        received_ = true;
        std::size_t availableIn = count;
        const auto* nextIn = reinterpret_cast<const std::uint8_t*>(bytes);
        for (;;) {
            std::size_t availableOut = piece_.size();
            auto* nextOut = reinterpret_cast<std::uint8_t*>(piece_.data());
            const BrotliDecoderResult result = BrotliDecoderDecompressStream(
                state_, &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
            if (result == BROTLI_DECODER_RESULT_ERROR) {
                return Outcome::invalid;
            }
            const std::size_t produced = piece_.size() - availableOut;
            if (produced > 0 && !next(piece_.data(), produced)) {
                return Outcome::refused;
            }
            if (result == BROTLI_DECODER_RESULT_SUCCESS) {
                ended_ = true;
                return availableIn == 0 ? Outcome::decoded : Outcome::invalid;
            }
            if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
                return Outcome::decoded;
            }
        }
    }

    bool ended() const override { return ended_ || !received_; }

private:
    BrotliDecoderState* state_;
    bool received_ = false;
    bool ended_ = false;
};

// A zstd body may hold several frames one after the other; it has ended when its last frame
// has.
class ZstdStage : public CodingStage {
public:
    explicit ZstdStage(std::string coding)
        : CodingStage(std::move(coding)), stream_(ZSTD_createDStream()) {
        if (stream_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    // Freeing answers an error only for a stream it was not given.
    ~ZstdStage() override { static_cast<void>(ZSTD_freeDStream(stream_)); }

    Outcome decode(const char* bytes, std::size_t count, const Next& next) override {
        ZSTD_inBuffer input{bytes, count, 0};
        // A full piece may leave decoded bytes inside the decoder once the input is used up.
        bool pieceFull = false;
        while (input.pos < input.size || pieceFull) {
            ZSTD_outBuffer output{piece_.data(), piece_.size(), 0};
            const std::size_t result = ZSTD_decompressStream(stream_, &output, &input);
            if (ZSTD_isError(result) != 0) {
                return Outcome::invalid;
            }
            if (output.pos > 0 && !next(piece_.data(), output.pos)) {
                return Outcome::refused;
            }
            frameEnded_ = result == 0;
            pieceFull = output.pos == output.size;
        }
        return Outcome::decoded;
    }

    bool ended() const override { return frameEnded_; }

private:
    ZSTD_DStream* stream_;
    // None has begun: nothing is cut.
    bool frameEnded_ = true;
};

// Null for "identity", which leaves the bytes as they are.
std::unique_ptr<CodingStage> stageFor(std::string_view name) {
    const std::string coding(name);
    if (isSameToken(name, "gzip") || isSameToken(name, "x-gzip")) {
        return std::make_unique<ZlibStage>(coding, MAX_WBITS + 32, false);
    }
    if (isSameToken(name, "deflate")) {
        return std::make_unique<ZlibStage>(coding, MAX_WBITS, true);
    }
    if (isSameToken(name, "br")) {
        return std::make_unique<BrotliStage>(coding);
    }
    if (isSameToken(name, "zstd")) {
        return std::make_unique<ZstdStage>(coding);
    }
    return nullptr;
}

}  // namespace

ContentDecoder::ContentDecoder(const std::vector<std::string>& contentEncodings, Sink sink)
    : sink_(std::move(sink)) {
    std::vector<std::string_view> codings;
    for (const std::string& value : contentEncodings) {
        for (const std::string_view coding : listElements(value)) {
            if (!coding.empty() && !isSameToken(coding, "identity")) {
                codings.push_back(coding);
            }
        }
    }
    if (codings.size() > kMaximumCodings) {
        problem_ =
            "The answer names more than " + std::to_string(kMaximumCodings) + " content codings";
        return;
    }
    for (auto coding = codings.rbegin(); coding != codings.rend(); ++coding) {
        auto stage = stageFor(*coding);
        if (!stage) {
            problem_ =
                "The answer's content coding \"" + std::string(*coding) + "\" is not supported";
            stages_.clear();
            return;
        }
        stages_.push_back(std::move(stage));
    }
}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::write(const char* bytes, std::size_t count) {
    if (problem_) {
        return false;
    }
    // In pieces every library can count: zlib's counts are 32 bits wide.
    constexpr std::size_t kLargestInput = std::size_t{1} << 20;
    for (std::size_t at = 0; at < count; at += kLargestInput) {
        if (!pass(0, bytes + at, std::min(kLargestInput, count - at))) {
            return false;
        }
    }
    return true;
}

bool ContentDecoder::pass(std::size_t stage, const char* bytes, std::size_t count) {
    if (stage == stages_.size()) {
        return sink_(bytes, count);
    }
    const Outcome outcome = stages_[stage]->decode(
        bytes, count, [this, stage](const char* decoded, std::size_t length) {
            return pass(stage + 1, decoded, length);
        });
    if (outcome == Outcome::invalid && !problem_) {
        problem_ = "The answer's body is not valid \"" + stages_[stage]->coding() + "\" data";
    }
    return outcome == Outcome::decoded;
}

bool ContentDecoder::finish() {
    if (problem_) {
        return false;
    }
    for (const auto& stage : stages_) {
        if (!stage->ended()) {
            problem_ =
                "The answer's body is cut short: its \"" + stage->coding() + "\" data does not end";
            return false;
        }
    }
    return true;
}

}  // namespace platform::http
