#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The little-endian fields of zip records, and the records that close an archive: what the
// readers look for at an archive's end and what the writer completes there.
namespace zip_internal {

inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kLongestComment = 0xFFFF;
// What a 16-bit count or a 32-bit size or place of the end record holds when its value is in
// the zip64 end record.
inline constexpr std::uint16_t kZip64CountMarker = 0xFFFF;
inline constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;

inline std::uint16_t read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(read16(bytes, at)) |
           static_cast<std::uint32_t>(read16(bytes, at + 2)) << 16;
}

inline std::uint64_t read64(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint64_t>(read32(bytes, at)) |
           static_cast<std::uint64_t>(read32(bytes, at + 4)) << 32;
}

inline void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

inline void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void put64(std::string& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace zip_internal
