// The PNG check: signature, then chunk by chunk (length, type, data, CRC).
#include "sim/png_check.h"

#include <zlib.h>

#include <cstring>

namespace sim {

namespace {

// Walks a PNG from chunk to chunk and stops at the first fault, whose text refuse() puts into
// `why`. Each length is compared with the bytes left before the CRC is computed over it, so the
// reads stay inside the buffer. Chunk data is checksummed but not decoded.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr uint32_t kMaxChunkLength = 0x7fffffff;

uint32_t big_endian(const uint8_t* p) {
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
    if (size - at < kChunkOverhead) return refuse(why, "a chunk cut short at byte " + std::to_string(at));
    const uint32_t length = big_endian(data + at);
    const uint8_t* type = data + at + 4;
    // At least 12 bytes are left here, so the subtraction cannot wrap, whereas adding a huge
    // length to `at` could.
    if (length > kMaxChunkLength || length > size - at - kChunkOverhead)
      return refuse(why, "a chunk longer than the file at byte " + std::to_string(at));
    const std::string name(reinterpret_cast<const char*>(type), 4);
    // The CRC covers type and data, not the length: 13 data bytes make 17 bytes from `type`, with
    // the stored CRC at type + 17.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
    if (crc != big_endian(type + 4 + length)) return refuse(why, "a damaged " + name + " chunk (CRC)");
    if (first && name != "IHDR") return refuse(why, "no IHDR chunk first");
    first = false;
    if (name == "IDAT") image_data = true;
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
