/*
 * Produces HTTP message bodies compressed as gzip, zlib-format deflate, brotli or zstd, and wraps
 * a body in a whole 200 response framed by Content-Length or by chunks. coded picks the encoder
 * from the coding token. Each encoder sizes its output from the library's worst-case bound,
 * compresses in one call, then trims to the real size. answer never encodes anything, so a test
 * can declare a coding that does not match the bytes it sends.
 */
#include "support/CodedBodies.h"

#include <brotli/encode.h>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <zlib.h>
#include <zstd.h>

namespace coded_bodies {

namespace {

// zlib's window bits: 15 for the zlib format, 16 more for gzip's.
std::string deflated(std::string_view text, int windowBits) {
    // Zero-initialised so that zalloc, zfree and opaque are null, which makes zlib use its default
    // allocator.
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound is the worst case for these settings, so a single deflate call with Z_FINISH is
    // expected to reach Z_STREAM_END; any other result throws below.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Trimmed to total_out, the bytes actually written, before the result is checked.
    out.resize(stream.total_out);
    if (deflateEnd(&stream) != Z_OK || result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

std::string brotli(std::string_view text) {
    // On success, size changes from the buffer's capacity to the number of bytes written.
    std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    std::size_t size = out.size();
    if (BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                              text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                              &size, reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE) {
        throw std::runtime_error("BrotliEncoderCompress failed");
    }
    out.resize(size);
    return out;
}

std::string zstd(std::string_view text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3);
    if (ZSTD_isError(size) != 0) {
        throw std::runtime_error("ZSTD_compress failed");
    }
    out.resize(size);
    return out;
}

}  // namespace

std::string coded(std::string_view coding, std::string_view text) {
    if (coding == "gzip") {
        // 16 + MAX_WBITS (15) = 31, which asks zlib for a gzip header and trailer around the
        // deflate data.
        return deflated(text, 16 + MAX_WBITS);
    }
    if (coding == "deflate") {
        return deflated(text, MAX_WBITS);
    }
    if (coding == "br") {
        return brotli(text);
    }
    if (coding == "zstd") {
        return zstd(text);
    }
    // Any other token is rejected, including an empty one or a different case such as "GZIP".
    throw std::invalid_argument("no such coding");
}

std::string answer(std::string_view coding, Framing framing, std::string_view body) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: " + std::string(coding) + "\r\n";
    if (framing == Framing::contentLength) {
        return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
               std::string(body);
    }
    char size[32];
    // The chunk size is written in hexadecimal: a 300-byte body gives "12c".
    std::snprintf(size, sizeof size, "%zx", body.size());
    head += "Transfer-Encoding: chunked\r\n\r\n";
    // An empty body is sent as the terminating zero chunk alone, because a zero-length chunk would
    // itself end the body.
    return body.empty() ? head + "0\r\n\r\n"
                        : head + size + "\r\n" + std::string(body) + "\r\n0\r\n\r\n";
}

}  // namespace coded_bodies
