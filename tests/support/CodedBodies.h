#pragma once

#include <string>
#include <string_view>

// Bodies in the content codings HTTP answers use, and whole answers carrying them, for tests
// that serve bytes of their own making (RawHttpServer).
namespace coded_bodies {

// `text` coded as `coding` names it: "gzip", "deflate" (the zlib format), "br" or "zstd".
std::string coded(std::string_view coding, std::string_view text);

enum class Framing { contentLength, chunked };

// A 200 answer whose body is `body` as it stands, declared as `coding`, framed whole either way.
std::string answer(std::string_view coding, Framing framing, std::string_view body);

}  // namespace coded_bodies
