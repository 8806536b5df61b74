// Writing and reading little-endian integers and doubles.
#include "sim/files/plain_bytes.h"

#include <cstring>

#include "sim/engine/error.h"

namespace sim {

// Integers are written and read lowest byte first by shifting, so the layout does not depend on
// the host's byte order: 0x0102 in two bytes becomes 02 01. Doubles pass through the same code as
// their 64-bit pattern.
void put_uint(std::string* out, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_double(std::string* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  put_uint(out, bits, 8);
}

uint64_t ByteReader::uint(int width) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(take(static_cast<size_t>(width)));
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

double ByteReader::real() {
  const uint64_t bits = uint(8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

const char* ByteReader::take(size_t n) {
  // Checked before pos_ moves, so the failure names the byte where the short read began.
  if (n > left()) fail("it ends early");
  const char* p = bytes_.data() + pos_;
  pos_ += n;
  return p;
}

void ByteReader::fail(const std::string& why) const {
  throw Error(Error::kInput, std::string(what_) + ": " + why + " at byte " + std::to_string(pos_));
}

}  // namespace sim
