#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Undoing the content codings of an answer's body as its bytes arrive.
namespace platform::http {

namespace internal {
// One coding's decoder (ContentDecoder.cpp).
class CodingStage;
}  // namespace internal

// The content codings ContentDecoder undoes, as an "Accept-Encoding" value.
inline constexpr const char* kDecodedContentCodings = "deflate, gzip, br, zstd";

// Decodes one body coded as its "Content-Encoding" lines say ("gzip" or "x-gzip", "deflate" in
// the zlib format or raw, "br", "zstd", "identity"; several in the order applied, at most five)
// and tells whether the coded data ended where the body did: a body cut short inside a framing
// that is whole would otherwise pass for a whole one. Bytes after the coded data's end, data
// that is not what its coding says and an unknown coding are failures; so is the body of a
// coding that ends without data of its own, and a body of no bytes at all is an empty one.
//
// Example:
//   ContentDecoder decoder({"gzip"}, [&](const char* bytes, std::size_t count) {
//       body.append(bytes, count);
//       return true;
//   });
//   if (!decoder.write(received.data(), received.size()) || !decoder.finish()) {
//       report(decoder.problem().value_or("the sink refused"));
//   }
class ContentDecoder {
public:
    // Takes decoded bytes; false stops the decoding.
    using Sink = std::function<bool(const char* bytes, std::size_t count)>;

    // `contentEncodings`: the values of the answer's "Content-Encoding" lines, in order. Throws
    // std::bad_alloc when a coding's decoder cannot be made.
    ContentDecoder(const std::vector<std::string>& contentEncodings, Sink sink);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes `count` more bytes of the body and hands on what they give. False when they do
    // not decode (problem() says why) or the sink refused.
    bool write(const char* bytes, std::size_t count);
    // After the body's last byte: false when the coded data has not ended (problem() says why).
    bool finish();

    const std::optional<std::string>& problem() const { return problem_; }

private:
    bool pass(std::size_t stage, const char* bytes, std::size_t count);

    // The last coding applied first.
    std::vector<std::unique_ptr<internal::CodingStage>> stages_;
    Sink sink_;
    std::optional<std::string> problem_;
};

}  // namespace platform::http
