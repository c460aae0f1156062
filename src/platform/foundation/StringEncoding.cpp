/*
 * Text moves between the system's UTF-8 strings and bytes in UTF-8, US-ASCII or ISO-8859-1 through
 * ICU converters. These converters stop at any unmappable or ill-formed character, so a conversion
 * either succeeds whole or answers none. Decoding reads the bytes into a UTF-16 UnicodeString and
 * returns it as UTF-8. Encoding copies valid UTF-8 straight through when UTF-8 is the target.
 * Otherwise it goes through UTF-16 and calls ucnv_fromUChars twice: once to measure the output,
 * once to fill a buffer of that size. A converter is opened for each call.
 */
#include "platform/foundation/StringEncoding.h"

#include <cstdint>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/foundation/internal/IcuCall.h"
#include "platform/foundation/internal/IcuText.h"

namespace platform {
namespace {

const char* converterName(StringEncoding encoding) {
    switch (encoding) {
        case StringEncoding::utf8:
            return "UTF-8";
        case StringEncoding::ascii:
            return "US-ASCII";
        case StringEncoding::isoLatin1:
            return "ISO-8859-1";
    }
    // This is reached only for a value outside the three enumerators, such as one cast from an
    // integer.
    throw Error("Unknown string encoding.");
}

// ICU's converters substitute by default; the stop callbacks turn every unmappable or illegal
// character into an error instead, so nothing is converted lossily.
icu::LocalUConverterPointer strictConverter(StringEncoding encoding) {
    const internal::IcuCall call;
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls return at once when status already holds a failure, so a single check after all
    // three calls covers the open and both callback settings.
    icu::LocalUConverterPointer converter(ucnv_open(converterName(encoding), &status));
    ucnv_setToUCallBack(converter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.getAlias(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                          nullptr, &status);
    if (U_FAILURE(status)) {
        throw Error("The string encoding is unavailable.");
    }
    return converter;
}

}  // namespace

std::optional<std::string> decodeText(std::span<const std::uint8_t> bytes,
                                      StringEncoding encoding) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto converter = strictConverter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text(raw.data(), internal::icuLength(raw), converter.getAlias(),
                                  status);
    // An illegal or unmappable byte makes the stop callback fail the status. A bogus string also
    // marks a conversion that did not complete.
    if (U_FAILURE(status) || text.isBogus()) {
        return std::nullopt;
    }
    return internal::toUTF8(text);
}

std::optional<std::vector<std::uint8_t>> encodeText(std::string_view text,
                                                    StringEncoding encoding) {
    // A document of 100 MB is written this way; well-formed UTF-8 is its own UTF-8 form, and
    // a trip through UTF-16 would cost more than writing the file.
    if (encoding == StringEncoding::utf8 && isValidUTF8(text)) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    const icu::UnicodeString unicode = internal::toUnicode(text);
    auto converter = strictConverter(encoding);
    UErrorCode status = U_ZERO_ERROR;
    // The measuring call has no buffer, so success shows up as U_BUFFER_OVERFLOW_ERROR carrying
    // the needed length. Any other failure, such as "€" with no ISO-8859-1 form, gives none.
    const std::int32_t length = ucnv_fromUChars(converter.getAlias(), nullptr, 0,
                                                unicode.getBuffer(), unicode.length(), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    // The status still holds the overflow error from measuring, and ICU would do nothing if it
    // were passed in unchanged.
    status = U_ZERO_ERROR;
    // The buffer holds exactly `length` bytes with no room for a terminator. ICU reports that only
    // as a warning, which U_FAILURE does not count.
    ucnv_fromUChars(converter.getAlias(), reinterpret_cast<char*>(bytes.data()), length,
                    unicode.getBuffer(), unicode.length(), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace platform
