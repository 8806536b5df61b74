// The PNG check: signature, then chunk by chunk (length, type, data, CRC).
#include "sim/files/png_check.h"

#include <array>
#include <cstring>

namespace sim {

namespace {

// Walks a PNG held in memory from its signature through its chunks, stopping at the first fault,
// which goes to the caller as text. A chunk's length is checked against the bytes left before its
// type, data or CRC is read, so the walk stays inside the buffer. Success is returned from one
// place, at an IEND that ends the data after an IDAT was seen.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
// The PNG format limits a chunk length to 2^31 - 1.
constexpr uint32_t kMaxChunkLength = 0x7fffffff;

// The chunk CRC: CRC-32 of ISO 3309 (reflected polynomial 0xedb88320, all
// ones in and out), a byte at a time from a table of the 256 byte values.
constexpr std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crc_table();

uint32_t crc32_of(const uint8_t* p, std::size_t n) {
  uint32_t c = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i) c = kCrcTable[(c ^ p[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

uint32_t big_endian(const uint8_t* p) {
  // Bytes 00 00 01 02 give 258, whatever the machine's own byte order.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool refuse(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

}  // namespace

bool check_png(const uint8_t* data, std::size_t size, std::string* why) {
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return refuse(why, "no PNG signature");
  std::size_t at = sizeof kSignature;
  bool first = true, image_data = false;
  while (at < size) {
    if (size - at < kChunkOverhead)
      return refuse(why, "a chunk cut short at byte " + std::to_string(at));
    const uint32_t length = big_endian(data + at);
    const uint8_t* type = data + at + 4;
    // The overhead check above keeps this subtraction from wrapping below zero; adding to `length`
    // instead could overflow where size_t has 32 bits.
    if (length > kMaxChunkLength || length > size - at - kChunkOverhead)
      return refuse(why, "a chunk longer than the file at byte " + std::to_string(at));
    const std::string name(reinterpret_cast<const char*>(type), 4);
    // The CRC covers the type and the data but not the length field, hence 4 + length bytes from
    // `type`.
    const uint32_t crc = crc32_of(type, 4 + length);
    if (crc != big_endian(type + 4 + length))
      return refuse(why, "a damaged " + name + " chunk (CRC)");
    if (first && name != "IHDR") return refuse(why, "no IHDR chunk first");
    first = false;
    if (name == "IDAT") image_data = true;
    // Moved on before the IEND test, so that `at` is then the end of that chunk and can be
    // compared with the file size.
    at += kChunkOverhead + length;
    if (name == "IEND") {
      if (!image_data) return refuse(why, "no image data");
      if (at != size) return refuse(why, "bytes after the IEND chunk");
      return true;
    }
  }
  return refuse(why, "no IEND chunk (the file ends early)");
}

}  // namespace sim
